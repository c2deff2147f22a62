#pragma once

#include "host/settings/FiasOption.h"
#include "host/settings/StoreOption.h"
#include "host/settings/SysOption.h"

#include <array>
#include <string>
#include <vector>

// The decisions of the service settings dialog: the settings of Option.ini that otherwise need a
// text editor (the ports, the connection limits, the card settings, the FIAS link, the record
// store), what the dialog shows, what it refuses and what OK stores.

struct TServiceSetting {
    const char* section;
    const char* key;
    // In force as soon as it is saved: requests read it from the settings in memory. The others
    // are read once, when the server starts.
    bool atOnce = false;
};

inline constexpr std::array<TServiceSetting, 22> kServiceSettings{{
    {TSysOption::kSection, "DoorlockPortNo"},
    {TSysOption::kSection, "PolicePortNo"},
    {TSysOption::kSection, "MemberPortNo"},
    {TSysOption::kSection, "ScanPortNo"},
    {TSysOption::kSection, "IdleTimeoutSeconds"},
    {TSysOption::kSection, "MaxConnections"},
    {TSysOption::kSection, "AllowedClients"},
    {TSysOption::kDoorlockSection, "DelayMinutes", true},
    {TSysOption::kDoorlockSection, "DelayMinutes2", true},
    {TSysOption::kDoorlockSection, "UseNativeDoorlockDb", true},
    {TSysOption::kDoorlockSection, "SaveDoorlockRecord", true},
    {TFiasOption::kSection, "Mode"},
    {TFiasOption::kSection, "Host"},
    {TFiasOption::kSection, "Port"},
    {TFiasOption::kSection, "Encoding"},
    {TFiasOption::kSection, "EncoderId"},
    {TFiasOption::kSection, "CheckOutTime"},
    {TFiasOption::kSection, "BusySeconds"},
    {TFiasOption::kSection, "AliveSeconds"},
    {TFiasOption::kSection, "RetrySeconds"},
    {TStoreOption::kSection, "Engine"},
    {TStoreOption::kSection, "Connection"},
}};

// One text per entry of kServiceSettings.
using ServiceSettingValues = std::vector<std::string>;

// The values the service takes from the file, as text: a switch as 0 or 1, the FIAS mode as 0, 1
// or 2, a value that cannot be used as what is taken instead.
ServiceSettingValues LoadServiceSettings(const std::string& optionFile);

struct TServiceSettingProblem {
    size_t index;      // into kServiceSettings
    std::string text;  // as the check at start-up words it
};

// Why the values cannot be saved, one problem per setting; none when they can.
std::vector<TServiceSettingProblem> CheckServiceSettings(const std::string& optionFile,
                                                         const ServiceSettingValues& values);

// Writes the values that differ from the file's, all in one rewrite of the file, and puts those in
// force at once into sysOption. Gives "[Section] Key" of each changed setting that waits for a
// restart. Throws std::runtime_error naming the file when it cannot be written; then nothing has
// changed.
std::vector<std::string> SaveServiceSettings(TSysOption& sysOption,
                                             const ServiceSettingValues& values);
