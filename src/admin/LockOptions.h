#pragma once

#include "host/settings/Option.h"

#include <array>
#include <string>

// The decisions of the lock options dialog: what its controls show and what OK stores.

inline constexpr std::array<const char*, 6> kSoftwareNames{"CHS", "FHS", "FHS-B",
                                                           "THS", "MHS", "FHS-MB"};
inline constexpr std::array<const char*, 2> kVersionNames{"V91", "V84"};
inline constexpr std::array<const char*, 8> kPortNames{"COM1", "COM2", "COM3", "COM4",
                                                       "COM5", "COM6", "COM7", "COM8"};

struct LockOptionsFields {
    std::string server;
    int softwareIndex = -1;   // into kSoftwareNames; -1: no selection
    std::string versionName;  // chosen or typed
    int portIndex = -1;       // into kPortNames; -1: no selection
    std::string commonGate;
};

// The controls as the dialog opens: lists select the entry equal in any letter case, or none.
LockOptionsFields FieldsFromOption(const TOption& option);

// OK: copies the fields into the settings (an unselected list stores an empty name), then saves
// (CommonGate saved as "00"). The save's error passes to the caller; the fields are in force then.
void ApplyLockOptions(TOption& option, const LockOptionsFields& fields);

inline constexpr const char* kRestartNotice = "请重新启动程序,以启用设置的参数！";
