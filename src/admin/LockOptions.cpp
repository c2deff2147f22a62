/*
 * Maps the lock settings to the dialog's list selections and back. Names are looked up in the
 * fixed name tables ignoring letter case, and indices turn back into each table's own spelling.
 */
#include "admin/LockOptions.h"

#include <strings.h>

namespace {

template <size_t N>
int IndexIgnoringCase(const std::array<const char*, N>& names, const std::string& value) {
    for (size_t i = 0; i < N; ++i) {
        // The first match wins: "com3" gives index 2, and an unknown or empty name gives -1.
        if (strcasecmp(names[i], value.c_str()) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <size_t N>
std::string NameAt(const std::array<const char*, N>& names, int index) {
    // Any index outside the table, -1 included, gives the empty name.
    return index >= 0 && static_cast<size_t>(index) < N ? names[static_cast<size_t>(index)] : "";
}

}  // namespace

LockOptionsFields FieldsFromOption(const TOption& option) {
    return {option.Server, IndexIgnoringCase(kSoftwareNames, option.SoftwareName),
            option.VersionName, IndexIgnoringCase(kPortNames, option.PortName), option.CommonGate};
}

void ApplyLockOptions(TOption& option, const LockOptionsFields& fields) {
    option.Server = fields.server;
    option.SoftwareName = NameAt(kSoftwareNames, fields.softwareIndex);
    option.VersionName = fields.versionName;
    option.PortName = NameAt(kPortNames, fields.portIndex);
    option.CommonGate = fields.commonGate;
    option.Save();
}
