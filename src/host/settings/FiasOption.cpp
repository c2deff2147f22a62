/*
 * Fills TFiasOption from the profile file. Each scalar key is read with a default and checked
 * against its range, and any value outside that range is replaced by the default; the room map is
 * then rebuilt from the FiasRooms entries. Each ReadInteger or ReadString call opens and parses
 * the file anew, while RoomMap comes from a single snapshot.
 */
#include "host/settings/FiasOption.h"

#include "host/settings/ProfileFile.h"
#include "host/text/ClockTime.h"
#include "host/text/TextTrim.h"

#include <strings.h>

#include <algorithm>

namespace {

// A value below the floor takes the fallback, not the floor: AtLeast(0, 1, 15) gives 15, and
// AtLeast(30, 1, 15) gives 30.
int32_t AtLeast(int32_t value, int32_t least, int32_t fallback) {
    return value >= least ? value : fallback;
}

}  // namespace

std::optional<TFiasOption::TLockRoom> ParseLockRoom(std::string_view text) {
    const size_t first = text.find(',');
    const size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    // The text needs exactly two commas: "A,3,301" passes, while "A,3" and "A,3,301,9" give
    // nothing.
    if (second == std::string_view::npos || text.find(',', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    TFiasOption::TLockRoom room{TrimBlanksAndControls(text.substr(0, first)),
                                TrimBlanksAndControls(text.substr(first + 1, second - first - 1)),
                                TrimBlanksAndControls(text.substr(second + 1))};
    if (room.roomNo.empty()) {
        return std::nullopt;
    }
    return room;
}

TFiasOption::TFiasOption(std::string fileName) : FileName(std::move(fileName)) {}

void TFiasOption::Load() {
    const ProfileFile file(FileName);
    const int32_t mode = file.ReadInteger(kSection, "Mode", 0);
    // Only 0, 1 and 2 name a mode; 3 or -1 gives Off.
    Mode = mode >= 0 && mode <= 2 ? static_cast<TMode>(mode) : TMode::Off;
    Host = file.ReadString(kSection, "Host", "");
    const int32_t port = file.ReadInteger(kSection, "Port", 5010);
    Port = port > 0 && port <= 65535 ? port : 5010;
    Encoding = ParseFiasEncoding(file.ReadString(kSection, "Encoding", "UTF-8"))
                   .value_or(TFiasEncoding::Utf8);
    EncoderId = file.ReadString(kSection, "EncoderId", "");
    CheckOutMinutes =
        ParseClockMinutes(file.ReadString(kSection, "CheckOutTime", "12:00")).value_or(12 * 60);
    BusySeconds = AtLeast(file.ReadInteger(kSection, "BusySeconds", 15), 1, 15);
    AliveSeconds =
        std::min(AtLeast(file.ReadInteger(kSection, "AliveSeconds", 60), 1, 60), kMaxAliveSeconds);
    RetrySeconds = AtLeast(file.ReadInteger(kSection, "RetrySeconds", 5), 1, 5);

    RoomMap.clear();
    for (const ProfileEntry& entry : file.Snapshot().Entries()) {
        // Entries flagged read are the ones ReadValue would return: only the first FiasRooms
        // section, and only the first line of each key in it. A room value that fails to parse is
        // skipped, so that PMS room stays unmapped.
        if (strcasecmp(entry.section.c_str(), kRoomSection) != 0 || !entry.read) {
            continue;
        }
        if (auto room = ParseLockRoom(entry.value)) {
            RoomMap.emplace(entry.key, std::move(*room));
        }
    }
}

std::optional<TFiasOption::TLockRoom> TFiasOption::LockRoomOf(const std::string& pmsRoom) const {
    const auto found = RoomMap.find(pmsRoom);
    if (found == RoomMap.end()) {
        return std::nullopt;
    }
    return found->second;
}
