/*
 * Checks every entry in Option.ini against a table of known keys and turns each one that cannot be
 * used into one log line. Each table row holds an optional value check and an optional test that
 * says whether the value must be masked. CheckSettings loads its own TOption and TSysOption from
 * the same file, so the checks can name the value actually taken instead. It then walks the file's
 * entries in order and sorts each one into: outside any section, unknown section, unknown key,
 * duplicate, or bad value. Section and key lookups ignore case. SettingsInForce renders the
 * effective values separately.
 */
#include "host/SettingsCheck.h"

#include "host/net/ClientFilter.h"
#include "host/settings/FiasOption.h"
#include "host/settings/Option.h"
#include "host/settings/ProfileFile.h"
#include "host/settings/StoreOption.h"
#include "host/settings/SysOption.h"
#include "host/text/ClockTime.h"

#include <strings.h>

#include <functional>
#include <optional>

namespace {

// What is wrong with a value, or nothing; given the settings as loaded, which hold what is
// taken instead.
using ValueCheck = std::function<std::optional<std::string>(
    const std::string& value, const TOption& option, const TSysOption& sysOption)>;

// A row of the key table. A null secret test means the value always appears as written in a
// finding.
struct KnownKey {
    const char* section;
    const char* key;
    ValueCheck check;  // empty: any value will do
    // Whether the value must not be shown (it is, or holds, a password).
    bool (*secret)(const std::string& value) = nullptr;
};

// This is the secret test for Password, so its value is masked whatever it holds.
bool Always(const std::string&) {
    return true;
}

// This is the secret test for the store's Connection. It masks that value only when the connection
// string carries a password.
bool HoldsPassword(const std::string& value) {
    return ConnectionHasPassword(value);
}

// Only the parse is checked; no range is applied here.
bool IsWholeNumber(const std::string& value) {
    return ParseProfileInteger(value).has_value();
}

// The returned check is bound to one port field. Text that does not parse reports the value
// TSysOption actually loaded into that field. A number outside 0-65535, such as 70000, names no
// fallback, because StartServer will throw on that port.
ValueCheck Port(int32_t TSysOption::*field) {
    return [field](const std::string& value, const TOption&,
                   const TSysOption& sysOption) -> std::optional<std::string> {
        const auto number = ParseProfileInteger(value);
        if (!number) {
            return "不是端口号, 按 " + std::to_string(sysOption.*field) + " 执行";
        }
        if (*number < 0 || *number > 65535) {
            return std::string("不在 0-65535 之内, 服务器无法在此端口监听");
        }
        return std::nullopt;
    };
}

ValueCheck Switch(bool TSysOption::*field) {
    return [field](const std::string& value, const TOption&,
                   const TSysOption& sysOption) -> std::optional<std::string> {
        // Only the exact strings "0" and "1" pass. " 1" or "true" is reported together with the
        // loaded value.
        if (value == "0" || value == "1") {
            return std::nullopt;
        }
        return std::string("不是 0 或 1, 按 ") + (sysOption.*field ? "1" : "0") + " 执行";
    };
}

ValueCheck Minutes(int32_t TSysOption::*field) {
    return [field](const std::string& value, const TOption&,
                   const TSysOption& sysOption) -> std::optional<std::string> {
        if (IsWholeNumber(value)) {
            return std::nullopt;
        }
        return "不是分钟数, 按 " + std::to_string(sysOption.*field) + " 执行";
    };
}

std::optional<std::string> IdleTimeout(const std::string& value, const TOption&,
                                       const TSysOption&) {
    // 0 passes. A negative number or non-number text is reported with kDefaultIdleTimeoutSeconds,
    // the same value SettingsInForce shows in that case.
    const auto number = ParseProfileInteger(value);
    if (number && *number >= 0) {
        return std::nullopt;
    }
    return "不是秒数 (0 为不限), 按 " + std::to_string(kDefaultIdleTimeoutSeconds) + " 执行";
}

std::optional<std::string> ConnectionCount(const std::string& value, const TOption&,
                                           const TSysOption&) {
    const auto number = ParseProfileInteger(value);
    // 0 fails here, just as ConnectionPolicyFromSettings keeps its default unless the value is
    // above 0.
    if (number && *number > 0) {
        return std::nullopt;
    }
    return "不是正整数, 按 " + std::to_string(kDefaultMaxConnections) + " 执行";
}

std::optional<std::string> AllowedClients(const std::string& value, const TOption&,
                                          const TSysOption&) {
    std::vector<std::string> rejected;
    const TClientFilter filter = TClientFilter::Parse(value, rejected);
    std::string problem;
    // The rejected entries are joined in order. For example, "a" and "b" give "'a', 'b'" followed
    // by the ignored note.
    for (const std::string& entry : rejected) {
        problem += (problem.empty() ? "" : ", ") + ("'" + entry + "'");
    }
    if (!problem.empty()) {
        problem += " 不是地址或网段, 已忽略";
    }
    // When nothing usable remains, a second part is appended, separated by "; " if the first part
    // exists.
    if (filter.AllowsNone()) {
        problem +=
            std::string(problem.empty() ? "" : "; ") + "没有可用的地址或网段, 不接受任何客户端";
    }
    return problem.empty() ? std::nullopt : std::optional(problem);
}

std::optional<std::string> PortName(const std::string&, const TOption& option, const TSysOption&) {
    // The value itself is ignored. The check relies on what the loaded TOption derived from the
    // file's entry, so it judges the value that was actually read.
    if (option.PortIndex() >= 0) {
        return std::nullopt;
    }
    return std::string("不是 USB 或 COM1-COM8 (区分大小写), 编码器会拒绝");
}

std::optional<std::string> SoftwareName(const std::string&, const TOption& option,
                                        const TSysOption&) {
    if (option.SoftwareCode() >= 0) {
        return std::nullopt;
    }
    return std::string("不是 CHS, FHS, FHS-B, THS, MHS, FHS-MB 之一 (区分大小写), 编码器会拒绝");
}

std::optional<std::string> VersionName(const std::string& value, const TOption&,
                                       const TSysOption&) {
    // Only exact, case-sensitive matches pass.
    if (value == "V91" || value == "V84") {
        return std::nullopt;
    }
    return std::string("不是 V91 或 V84, 按版本代码 8 打开编码器");
}

// The FIAS settings' checks need only the value: their defaults are fixed.
ValueCheck ValueOnly(std::function<std::optional<std::string>(const std::string&)> check) {
    // The adapter discards the loaded settings, which lets a check that needs only the value fit
    // into the table.
    return [check = std::move(check)](const std::string& value, const TOption&, const TSysOption&) {
        return check(value);
    };
}

// aboveMost: what a value above most gives.
ValueCheck FiasNumber(int32_t least, int32_t most, int32_t fallback, int32_t aboveMost) {
    // A missing number or one below the least gives the fallback, and the wording depends on
    // whether the least is positive. A number above the most gives aboveMost. For Port, "0" is
    // reported as taking 5010 and "70000" as over 65535, also taking 5010. For AliveSeconds, a
    // large value is capped at kMaxAliveSeconds.
    return ValueOnly([=](const std::string& value) -> std::optional<std::string> {
        const auto number = ParseProfileInteger(value);
        if (!number || *number < least) {
            return (least > 0 ? "不是正整数, 按 " : "不是数字, 按 ") + std::to_string(fallback) +
                   " 执行";
        }
        if (*number > most) {
            return "超过 " + std::to_string(most) + ", 按 " + std::to_string(aboveMost) + " 执行";
        }
        return std::nullopt;
    });
}

// The key is empty because Find returns this row for any key in the room section. Each value there
// must parse as a lock room.
const KnownKey kFiasRoomMapEntry{
    TFiasOption::kRoomSection, "", ValueOnly([](const std::string& value) {
        return ParseLockRoom(value)
                   ? std::nullopt
                   : std::optional<std::string>("不是 楼栋,楼层,房间 (例如 01,12,01), 不起作用");
    })};

const std::vector<KnownKey>& KnownKeys() {
    // Built once, on the first call, as a function-local static. A row with an empty check still
    // makes its key known, so the key is never reported as unknown, but any value is accepted.
    static const std::vector<KnownKey> keys{
        {TSysOption::kSection, "Password", {}, Always},
        {TSysOption::kSection, "DoorlockPortNo", Port(&TSysOption::DoorlockPortNo)},
        {TSysOption::kSection, "PolicePortNo", Port(&TSysOption::PolicePortNo)},
        {TSysOption::kSection, "MemberPortNo", Port(&TSysOption::MemberPortNo)},
        {TSysOption::kSection, "ScanPortNo", Port(&TSysOption::ScanPortNo)},
        {TSysOption::kSection, "IdleTimeoutSeconds", IdleTimeout},
        {TSysOption::kSection, "MaxConnections", ConnectionCount},
        {TSysOption::kSection, "AllowedClients", AllowedClients},
        {TOption::kSection, "PortName", PortName},
        {TOption::kSection, "SoftwareName", SoftwareName},
        {TOption::kSection, "VersionName", VersionName},
        {TOption::kSection, "Server", {}},
        {TOption::kSection, "CommonGate", {}},
        {TSysOption::kDoorlockSection, "DelayMinutes", Minutes(&TSysOption::DelayMinutes)},
        {TSysOption::kDoorlockSection, "DelayMinutes2", Minutes(&TSysOption::DelayMinutes2)},
        {TSysOption::kDoorlockSection, "UseNativeDoorlockDb",
         Switch(&TSysOption::UseNativeDoorlockDb)},
        {TSysOption::kDoorlockSection, "SaveDoorlockRecord",
         Switch(&TSysOption::SaveDoorlockRecord)},
        {TStoreOption::kSection, "Engine", ValueOnly([](const std::string& value) {
             return ParseStoreEngine(value)
                        ? std::nullopt
                        : std::optional<std::string>("不是 sqlite 或 postgresql, 按 sqlite 执行");
         })},
        {TStoreOption::kSection, "Connection", ValueOnly([](const std::string& value) {
             // Here a problem means the value contains a password. HoldsPassword masks that same
             // value in the finding.
             return ConnectionHasPassword(value)
                        ? std::optional<std::string>(
                              "含有密码, 不使用: 密码不写在 Option.ini 中, 请放入 libpq 的密码文件 "
                              "(~/.pgpass, 或连接串中的 passfile=文件)")
                        : std::nullopt;
         }),
         HoldsPassword},
        {TFiasOption::kSection, "Mode", ValueOnly([](const std::string& value) {
             // Only the exact single digits 0, 1 or 2 pass.
             return value == "0" || value == "1" || value == "2"
                        ? std::nullopt
                        : std::optional<std::string>("不是 0, 1 或 2, 按 0 (关闭) 执行");
         })},
        {TFiasOption::kSection, "Host", {}},
        {TFiasOption::kSection, "Port", FiasNumber(1, 65535, 5010, 5010)},
        {TFiasOption::kSection, "Encoding", ValueOnly([](const std::string& value) {
             return ParseFiasEncoding(value)
                        ? std::nullopt
                        : std::optional<std::string>("不是 UTF-8 或 GBK, 按 UTF-8 执行");
         })},
        {TFiasOption::kSection, "EncoderId", {}},
        {TFiasOption::kSection, "CheckOutTime", ValueOnly([](const std::string& value) {
             return ParseClockMinutes(value)
                        ? std::nullopt
                        : std::optional<std::string>("不是 HH:MM, 按 12:00 执行");
         })},
        {TFiasOption::kSection, "BusySeconds", FiasNumber(1, INT32_MAX, 15, 15)},
        {TFiasOption::kSection, "AliveSeconds",
         FiasNumber(1, TFiasOption::kMaxAliveSeconds, 60, TFiasOption::kMaxAliveSeconds)},
        {TFiasOption::kSection, "RetrySeconds", FiasNumber(1, INT32_MAX, 5, 5)},
    };
    return keys;
}

bool SameName(const std::string& a, const char* b) {
    // strcasecmp ignores ASCII case only, so "port" and "Port" match.
    return strcasecmp(a.c_str(), b) == 0;
}

bool IsKnownSection(const std::string& section) {
    // A section outside this list gets one "unknown section" finding, and its keys are never
    // checked one by one.
    return SameName(section, TSysOption::kSection) || SameName(section, TOption::kSection) ||
           SameName(section, TFiasOption::kSection) ||
           SameName(section, TFiasOption::kRoomSection) ||
           SameName(section, TStoreOption::kSection);
}

const KnownKey* Find(const ProfileEntry& entry) {
    // Every key of the room map is a PMS room number.
    if (SameName(entry.section, TFiasOption::kRoomSection)) {
        return &kFiasRoomMapEntry;
    }
    // Linear scan that returns the first row matching both section and key, or nullptr when none
    // matches.
    for (const KnownKey& known : KnownKeys()) {
        if (SameName(entry.section, known.section) && SameName(entry.key, known.key)) {
            return &known;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> CheckSettingValue(const std::string& optionFile,
                                             const std::string& section, const std::string& key,
                                             const std::string& value, const TOption& option,
                                             const TSysOption& sysOption) {
    const KnownKey* known = Find(ProfileEntry{section, key, value});
    // Unknown keys and keys with an empty check give nothing. CheckSettings reports unknown keys
    // itself.
    if (!known || !known->check) {
        return std::nullopt;
    }
    const auto problem = known->check(value, option, sysOption);
    if (!problem) {
        return std::nullopt;
    }
    // The section and key are echoed as the caller spelled them, not as the table spells them. The
    // value becomes "***" when the row's secret test accepts it.
    return optionFile + " [" + section + "] " + key + "=" +
           (known->secret && known->secret(value) ? "***" : value) + ": " + *problem;
}

std::vector<std::string> CheckSettings(const std::string& optionFile) {
    TOption option(optionFile);
    option.Load();
    TSysOption sysOption(optionFile);
    sysOption.Load();

    std::vector<std::string> findings;
    std::vector<std::string> unknownSections;
    // The snapshot keeps every entry in file order, duplicates included, so each occurrence is
    // sorted separately.
    for (const ProfileEntry& entry : ProfileFile(optionFile).Snapshot().Entries()) {
        const KnownKey* known = Find(entry);
        // The mask is decided before sorting, so even a duplicate or an unknown-key finding never
        // shows a secret value.
        const std::string setting =
            entry.key + "=" +
            (known && known->secret && known->secret(entry.value) ? "***" : entry.value);
        const std::string where = optionFile + " [" + entry.section + "] " + setting + ": ";
        // Keys that appear before any section header end up here.
        if (entry.section.empty()) {
            findings.push_back(optionFile + " " + setting + ": 不在任何节中, 不起作用");
        } else if (!IsKnownSection(entry.section)) {
            // Each unknown section is reported only once, ignoring case, however many keys it
            // holds.
            bool reported = false;
            for (const std::string& section : unknownSections) {
                reported = reported || SameName(section, entry.section.c_str());
            }
            if (!reported) {
                unknownSections.push_back(entry.section);
                findings.push_back(optionFile + " [" + entry.section +
                                   "]: 未知的节 (拼写错误?), 其中的设置不起作用");
            }
        } else if (!known) {
            findings.push_back(where + "未知的键 (拼写错误?), 不起作用");
        } else if (!entry.read) {
            findings.push_back(where + "重复, 不起作用 (以前面的为准)");
        } else if (const auto finding = CheckSettingValue(optionFile, entry.section, entry.key,
                                                          entry.value, option, sysOption)) {
            findings.push_back(*finding);
        }
    }
    return findings;
}

std::vector<std::string> SettingsInForce(const TOption& option, const TSysOption& sysOption,
                                         const TFiasOption& fias, const TStoreOption& store) {
    const auto line = [](const char* section, const char* key, const std::string& value) {
        return std::string("[") + section + "] " + key + "=" + value;
    };
    const auto number = [](int32_t value) { return std::to_string(value); };
    const char* const sys = TSysOption::kSection;
    const char* const lock = TSysOption::kDoorlockSection;
    // A negative IdleTimeoutSeconds or a MaxConnections of 0 or less shows the default instead,
    // mirroring the checks above.
    std::vector<std::string> lines{
        line(sys, "Password", sysOption.Password ? "(已设置)" : "(未设置)"),
        line(sys, "DoorlockPortNo", number(sysOption.DoorlockPortNo)),
        line(sys, "PolicePortNo", number(sysOption.PolicePortNo)),
        line(sys, "MemberPortNo", number(sysOption.MemberPortNo)),
        line(sys, "ScanPortNo", number(sysOption.ScanPortNo)),
        line(sys, "IdleTimeoutSeconds",
             number(sysOption.IdleTimeoutSeconds >= 0 ? sysOption.IdleTimeoutSeconds
                                                      : kDefaultIdleTimeoutSeconds)),
        line(sys, "MaxConnections",
             number(sysOption.MaxConnections > 0 ? sysOption.MaxConnections
                                                 : kDefaultMaxConnections)),
        line(sys, "AllowedClients", sysOption.AllowedClients),
        line(TOption::kSection, "PortName", option.PortName),
        line(TOption::kSection, "SoftwareName", option.SoftwareName),
        line(TOption::kSection, "VersionName", option.VersionName),
        line(TOption::kSection, "Server", option.Server),
        line(TOption::kSection, "CommonGate", option.CommonGate),
        line(lock, "DelayMinutes", number(sysOption.DelayMinutes)),
        line(lock, "DelayMinutes2", number(sysOption.DelayMinutes2)),
        line(lock, "UseNativeDoorlockDb", sysOption.UseNativeDoorlockDb ? "1" : "0"),
        line(lock, "SaveDoorlockRecord", sysOption.SaveDoorlockRecord ? "1" : "0"),
        line(TStoreOption::kSection, "Engine", StoreEngineName(store.Engine)),
    };
    // The connection string is shown only for PostgreSQL, and one that holds a password is
    // replaced by a note.
    if (store.Engine == TStoreOption::TEngine::Postgresql) {
        lines.push_back(line(
            TStoreOption::kSection, "Connection",
            ConnectionHasPassword(store.Connection) ? "(含有密码, 不使用)" : store.Connection));
    }
    lines.push_back(line(TFiasOption::kSection, "Mode", number(static_cast<int32_t>(fias.Mode))));
    // When the link is off, only its Mode line is listed.
    if (fias.Mode == TFiasOption::TMode::Off) {
        return lines;
    }
    const char* const link = TFiasOption::kSection;
    // Each line in the temporary vector is moved into lines, which saves copying it.
    for (std::string& more : std::vector<std::string>{
             line(link, "Host", fias.Host),
             line(link, "Port", number(fias.Port)),
             line(link, "Encoding", FiasEncodingName(fias.Encoding)),
             line(link, "EncoderId", fias.EncoderId),
             line(link, "CheckOutTime", FormatClockMinutes(fias.CheckOutMinutes)),
             line(link, "BusySeconds", number(fias.BusySeconds)),
             line(link, "AliveSeconds", number(fias.AliveSeconds)),
             line(link, "RetrySeconds", number(fias.RetrySeconds)),
         }) {
        lines.push_back(std::move(more));
    }
    // Room lines follow the map's own iteration order, one per PMS room, each in the form
    // "building,floor,room".
    for (const auto& [pmsRoom, lockRoom] : fias.RoomMap) {
        lines.push_back(
            line(TFiasOption::kRoomSection, pmsRoom.c_str(),
                 lockRoom.buildingCode + "," + lockRoom.floorCode + "," + lockRoom.roomNo));
    }
    return lines;
}
