/*
 * Loads and saves TSysOption through ProfileFile. Load reads Password first, falling back to
 * Install.ini beside the settings file, then every entry of kKeys, then the connection limits;
 * Save writes Password and kKeys only. The kKeys table pairs each key with an integer or bool
 * member pointer, so one loop serves both directions.
 */
#include "host/settings/SysOption.h"

#include "host/settings/PasswordHash.h"
#include "host/settings/ProfileFile.h"

#include <array>
#include <filesystem>
#include <variant>

namespace {

// fallback holds the default of either kind; a bool field takes it as true when non-zero.
struct Key {
    const char* section;
    const char* key;
    std::variant<int32_t TSysOption::*, bool TSysOption::*> field;
    int32_t fallback;
};

// Load and save order, after Password.
const std::array<Key, 8> kKeys{{
    {TSysOption::kSection, "DoorlockPortNo", &TSysOption::DoorlockPortNo, 8886},
    {TSysOption::kSection, "PolicePortNo", &TSysOption::PolicePortNo, 8885},
    {TSysOption::kSection, "MemberPortNo", &TSysOption::MemberPortNo, 8883},
    {TSysOption::kSection, "ScanPortNo", &TSysOption::ScanPortNo, 8881},
    {TSysOption::kDoorlockSection, "DelayMinutes", &TSysOption::DelayMinutes, 0},
    {TSysOption::kDoorlockSection, "DelayMinutes2", &TSysOption::DelayMinutes2, 0},
    {TSysOption::kDoorlockSection, "UseNativeDoorlockDb", &TSysOption::UseNativeDoorlockDb, 0},
    {TSysOption::kDoorlockSection, "SaveDoorlockRecord", &TSysOption::SaveDoorlockRecord, 0},
}};

constexpr const char* kPasswordKey = "Password";

// When the settings path has no folder, parent_path is empty and Install.ini is looked up relative
// to the current directory. A missing file or key gives nothing.
std::optional<std::string> InstallationDefaultPassword(const std::string& settingsFile) {
    const auto folder = std::filesystem::path(settingsFile).parent_path();
    return ProfileFile((folder / TSysOption::kInstallFileName).string())
        .ReadValue(TSysOption::kSection, "DefaultPassword");
}

}  // namespace

TSysOption::TSysOption(std::string fileName) : FileName(std::move(fileName)) {}

void TSysOption::Load() {
    const ProfileFile file(FileName);
    Password = file.ReadValue(kSection, kPasswordKey);
    if (!Password) {
        Password = InstallationDefaultPassword(FileName);
    }
    // The variant picks ReadInteger or ReadBool; UseNativeDoorlockDb, for one, reads with fallback
    // false since its table default is 0.
    for (const Key& k : kKeys) {
        if (const auto* integer = std::get_if<int32_t TSysOption::*>(&k.field)) {
            this->** integer = file.ReadInteger(k.section, k.key, k.fallback);
        } else {
            this->*std::get<bool TSysOption::*>(k.field) =
                file.ReadBool(k.section, k.key, k.fallback != 0);
        }
    }
    IdleTimeoutSeconds =
        file.ReadInteger(kSection, "IdleTimeoutSeconds", kDefaultIdleTimeoutSeconds);
    MaxConnections = file.ReadInteger(kSection, "MaxConnections", kDefaultMaxConnections);
    AllowedClients = file.ReadString(kSection, "AllowedClients", "");
}

void TSysOption::Save() const {
    // Each WriteString, WriteInteger or WriteBool below is its own rewrite of the file, which is
    // why a failure leaves the earlier keys written.
    ProfileFile file(FileName);
    if (Password) {
        file.WriteString(kSection, kPasswordKey, *Password);
    }
    for (const Key& k : kKeys) {
        if (const auto* integer = std::get_if<int32_t TSysOption::*>(&k.field)) {
            file.WriteInteger(k.section, k.key, this->**integer);
        } else {
            file.WriteBool(k.section, k.key, this->*std::get<bool TSysOption::*>(k.field));
        }
    }
}

bool TSysOption::PasswordMatches(std::string_view entry) const {
    // Without a Password no entry matches, not even an empty one.
    return Password && PasswordMatchesStored(*Password, entry);
}

void TSysOption::SetPassword(std::string_view newPassword) {
    Password = HashPassword(newPassword);
}
