#pragma once

#include "host/net/ConnectionDefaults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The system settings: section SysOption, and the delay and record-store keys of section
// DoorlockOption, in Option.ini.
class TSysOption {
public:
    static constexpr const char* kSection = "SysOption";
    static constexpr const char* kDoorlockSection = "DoorlockOption";
    // Holds the installation default administrator password, key DefaultPassword of section
    // SysOption, in the same folder as the settings file.
    static constexpr const char* kInstallFileName = "Install.ini";

    // Stores the path; nothing is read.
    explicit TSysOption(std::string fileName);

    // Reads Password, DoorlockPortNo, PolicePortNo, MemberPortNo, ScanPortNo, DelayMinutes,
    // DelayMinutes2, UseNativeDoorlockDb, SaveDoorlockRecord and the connection limits, each with
    // its default. Without a
    // Password key the installation default applies; without that too, Password stays empty
    // (nothing then matches).
    void Load();
    // Writes the same keys in the same order (Password only when there is one). Throws
    // std::runtime_error "Unable to write to <path>"; keys written before the failing one stay.
    void Save() const;

    // True when the entry matches Password (stored form verified, clear text compared byte for
    // byte); false when there is no password at all.
    bool PasswordMatches(std::string_view entry) const;
    // Puts the stored form of the new password, freshly salted, into Password; writes nothing.
    void SetPassword(std::string_view newPassword);

    int32_t DoorlockPortNo = 8886;
    bool UseNativeDoorlockDb = false;
    bool SaveDoorlockRecord = false;
    int32_t PolicePortNo = 8885;
    int32_t MemberPortNo = 8883;
    int32_t ScanPortNo = 8881;
    std::string FileName;
    std::optional<std::string> Password;
    int32_t DelayMinutes = 0;
    int32_t DelayMinutes2 = 0;

    // Connection limits of section SysOption: read by Load, never written by Save, so the desktop
    // program's dialogs leave what the administrator typed as it is.
    int32_t IdleTimeoutSeconds = kDefaultIdleTimeoutSeconds;  // 0: none
    int32_t MaxConnections = kDefaultMaxConnections;
    std::string AllowedClients;  // empty: any client
};
