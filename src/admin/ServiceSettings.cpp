/*
 * Loads, checks and saves the service settings as one text per entry of kServiceSettings, in that
 * table's order. Loading reads the system, FIAS and store settings from the same file and formats
 * each value as text. Checking passes each text through the start-up check, together with the
 * file's current lock and system settings. Saving compares the texts with a fresh load, writes
 * only the differing keys in one edit, then sets the at-once settings in memory.
 */
#include "admin/ServiceSettings.h"

#include "host/SettingsCheck.h"
#include "host/settings/FiasOption.h"
#include "host/settings/Option.h"
#include "host/settings/ProfileFile.h"
#include "host/settings/SysOption.h"
#include "host/text/ClockTime.h"

#include <strings.h>

#include <stdexcept>

namespace {

std::string Number(int32_t value) {
    return std::to_string(value);
}

std::string Switch(bool value) {
    return value ? "1" : "0";
}

bool Is(const TServiceSetting& setting, const char* key) {
    return strcasecmp(setting.key, key) == 0;
}

// The settings read at once by requests, from the text the check has passed.
void PutInForce(TSysOption& sysOption, const TServiceSetting& setting, const std::string& value) {
    // A text that does not parse as an integer counts as 0, so such a switch reads as off.
    const int32_t number = ParseProfileInteger(value).value_or(0);
    if (Is(setting, "DelayMinutes")) {
        sysOption.DelayMinutes = number;
    } else if (Is(setting, "DelayMinutes2")) {
        sysOption.DelayMinutes2 = number;
    } else if (Is(setting, "UseNativeDoorlockDb")) {
        sysOption.UseNativeDoorlockDb = number != 0;
    } else if (Is(setting, "SaveDoorlockRecord")) {
        sysOption.SaveDoorlockRecord = number != 0;
    }
}

}  // namespace

ServiceSettingValues LoadServiceSettings(const std::string& optionFile) {
    TSysOption sys(optionFile);
    sys.Load();
    TFiasOption fias(optionFile);
    fias.Load();
    TStoreOption store(optionFile);
    store.Load();
    // The order must match kServiceSettings entry for entry; the static_assert below checks only
    // the count, not the order.
    const ServiceSettingValues values{
        Number(sys.DoorlockPortNo),
        Number(sys.PolicePortNo),
        Number(sys.MemberPortNo),
        Number(sys.ScanPortNo),
        Number(sys.IdleTimeoutSeconds >= 0 ? sys.IdleTimeoutSeconds : kDefaultIdleTimeoutSeconds),
        Number(sys.MaxConnections > 0 ? sys.MaxConnections : kDefaultMaxConnections),
        sys.AllowedClients,
        Number(sys.DelayMinutes),
        Number(sys.DelayMinutes2),
        Switch(sys.UseNativeDoorlockDb),
        Switch(sys.SaveDoorlockRecord),
        Number(static_cast<int32_t>(fias.Mode)),
        fias.Host,
        Number(fias.Port),
        FiasEncodingName(fias.Encoding),
        fias.EncoderId,
        FormatClockMinutes(fias.CheckOutMinutes),
        Number(fias.BusySeconds),
        Number(fias.AliveSeconds),
        Number(fias.RetrySeconds),
        StoreEngineName(store.Engine),
        store.Connection,
    };
    static_assert(kServiceSettings.size() == 22, "one value per setting");
    return values;
}

std::vector<TServiceSettingProblem> CheckServiceSettings(const std::string& optionFile,
                                                         const ServiceSettingValues& values) {
    TOption option(optionFile);
    option.Load();
    TSysOption sysOption(optionFile);
    sysOption.Load();
    std::vector<TServiceSettingProblem> problems;
    // Stops at the shorter of the table and the values, so extra values are ignored and missing
    // ones go unchecked.
    for (size_t i = 0; i < kServiceSettings.size() && i < values.size(); ++i) {
        const TServiceSetting& setting = kServiceSettings[i];
        if (const auto finding = CheckSettingValue(optionFile, setting.section, setting.key,
                                                   values[i], option, sysOption)) {
            problems.push_back({i, *finding});
        }
    }
    return problems;
}

std::vector<std::string> SaveServiceSettings(TSysOption& sysOption,
                                             const ServiceSettingValues& values) {
    // Required here because the index loops below read kServiceSettings[i] for every value.
    if (values.size() != kServiceSettings.size()) {
        throw std::invalid_argument("one value per service setting");
    }
    // The baseline is the file as loaded and formatted, not sysOption in memory. A file
    // IdleTimeoutSeconds of -1 loads as the default text, so submitting that default writes
    // nothing.
    const ServiceSettingValues before = LoadServiceSettings(sysOption.FileName);
    std::vector<ProfileSectionChanges> changes;
    std::vector<std::string> waiting;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == before[i]) {
            continue;
        }
        const TServiceSetting& setting = kServiceSettings[i];
        // Consecutive changed keys of one section share an entry. The table keeps each section's
        // keys together, so a section appears at most once.
        if (changes.empty() || changes.back().section != setting.section) {
            changes.push_back({setting.section, {}});
        }
        changes.back().changes.emplace_back(setting.key, values[i]);
        if (!setting.atOnce) {
            waiting.push_back(std::string("[") + setting.section + "] " + setting.key);
        }
    }
    if (!changes.empty()) {
        // The edit comes before PutInForce, so when it throws, the settings in memory are left as
        // they were.
        ProfileFile(sysOption.FileName).Edit(changes);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // Every at-once setting is set from the given values, whether changed or not.
        if (kServiceSettings[i].atOnce) {
            PutInForce(sysOption, kServiceSettings[i], values[i]);
        }
    }
    return waiting;
}
