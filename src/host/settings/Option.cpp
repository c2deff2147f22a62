/*
 * Loads and saves the DoorlockOption keys by walking kKeys, whose pointers to members name the
 * field each key fills. It also maps the chosen names to the encoder's numeric codes by exact,
 * case-sensitive lookup.
 */
#include "host/settings/Option.h"

#include "host/settings/ProfileFile.h"

#include <array>
#include <utility>

namespace {

struct TextKey {
    const char* key;
    // Points to the TOption string that this key is read into and saved from.
    std::string TOption::*field;
    const char* fallback;
};

// Load and save order.
constexpr std::array<TextKey, 5> kKeys{{
    {"PortName", &TOption::PortName, "COM1"},
    {"SoftwareName", &TOption::SoftwareName, "CHS"},
    {"VersionName", &TOption::VersionName, "V91"},
    {"Server", &TOption::Server, "(local)"},
    {"CommonGate", &TOption::CommonGate, ""},
}};

// A linear search that returns the first code whose name equals value; "com1" finds nothing and
// gives -1.
int32_t IndexOf(const std::string& value,
                std::initializer_list<std::pair<const char*, int32_t>> table) {
    for (const auto& [name, code] : table) {
        if (value == name) {
            return code;
        }
    }
    return -1;
}

}  // namespace

TOption::TOption(std::string fileName) : FileName(std::move(fileName)) {}

void TOption::Load() {
    const ProfileFile file(FileName);
    for (const TextKey& k : kKeys) {
        this->*k.field = file.ReadString(kSection, k.key, k.fallback);
    }
}

void TOption::Save() const {
    // Each WriteString rereads and rewrites the whole file, so one save rewrites the file once per
    // key.
    ProfileFile file(FileName);
    for (const TextKey& k : kKeys) {
        // The common gate is always saved as "00", whatever is in memory.
        const std::string& value =
            k.field == &TOption::CommonGate ? std::string("00") : this->*k.field;
        file.WriteString(kSection, k.key, value);
    }
}

int32_t TOption::PortIndex() const {
    return IndexOf(PortName, {{"USB", 0},
                              {"COM1", 1},
                              {"COM2", 2},
                              {"COM3", 3},
                              {"COM4", 4},
                              {"COM5", 5},
                              {"COM6", 6},
                              {"COM7", 7},
                              {"COM8", 8}});
}

int32_t TOption::SoftwareCode() const {
    return IndexOf(SoftwareName,
                   {{"CHS", 1}, {"FHS", 2}, {"FHS-B", 3}, {"THS", 4}, {"MHS", 5}, {"FHS-MB", 6}});
}

int32_t TOption::VersionCode() const {
    // Only an exact match counts: "v91" or "V9" gives 8.
    return VersionName == "V91" ? 9 : 8;
}
