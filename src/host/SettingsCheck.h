#pragma once

#include <optional>
#include <string>
#include <vector>

class TFiasOption;
class TOption;
class TStoreOption;
class TSysOption;

// What an administrator needs to hear about Option.ini before the service relies on it: every
// setting that is present but cannot be used as written (a port that is no number, a switch that
// is not 0 or 1, an encoder name the encoder would refuse, a section or key the service does not
// know, a key a lookup never reaches), one line each naming the file, the section, the key and
// its value and what is taken instead. A password's value is never shown. None for a missing
// file: every setting then has its default.
std::vector<std::string> CheckSettings(const std::string& optionFile);

// The finding CheckSettings would give for this value of a known key, or nothing; the option and
// sysOption as loaded give what is taken instead.
std::optional<std::string> CheckSettingValue(const std::string& optionFile,
                                             const std::string& section, const std::string& key,
                                             const std::string& value, const TOption& option,
                                             const TSysOption& sysOption);

// The settings in force, one "[Section] Key=value" line each; the password only as set or not;
// the FIAS link's only when it is on; the store's connection string only for PostgreSQL, and
// never one that holds a password.
std::vector<std::string> SettingsInForce(const TOption& option, const TSysOption& sysOption,
                                         const TFiasOption& fias, const TStoreOption& store);
