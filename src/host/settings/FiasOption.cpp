#include "host/settings/FiasOption.h"

#include "host/settings/ProfileFile.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<int32_t> TwoDigits(std::string_view text) {
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int32_t number = 0;
    for (const char c : text) {
        number = number * 10 + (c - '0');
    }
    return number;
}

int32_t AtLeast(int32_t value, int32_t least, int32_t fallback) {
    return value >= least ? value : fallback;
}

}  // namespace

std::optional<int32_t> ParseClockMinutes(std::string_view text) {
    text = Trimmed(text);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto hours = TwoDigits(text.substr(0, colon));
    const auto minutes = TwoDigits(text.substr(colon + 1));
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    return *hours * 60 + *minutes;
}

std::string FormatClockMinutes(int32_t minutes) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 100, minutes % 60);
    return text;
}

std::optional<TFiasOption::TLockRoom> ParseLockRoom(std::string_view text) {
    const size_t first = text.find(',');
    const size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    if (second == std::string_view::npos || text.find(',', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    TFiasOption::TLockRoom room{std::string(Trimmed(text.substr(0, first))),
                                std::string(Trimmed(text.substr(first + 1, second - first - 1))),
                                std::string(Trimmed(text.substr(second + 1)))};
    if (room.roomNo.empty()) {
        return std::nullopt;
    }
    return room;
}

TFiasOption::TFiasOption(std::string fileName) : FileName(std::move(fileName)) {}

void TFiasOption::Load() {
    const ProfileFile file(FileName);
    const int32_t mode = file.ReadInteger(kSection, "Mode", 0);
    Mode = mode >= 0 && mode <= 2 ? static_cast<TMode>(mode) : TMode::Off;
    Host = std::string(Trimmed(file.ReadString(kSection, "Host", "")));
    const int32_t port = file.ReadInteger(kSection, "Port", 5010);
    Port = port > 0 && port <= 65535 ? port : 5010;
    Encoding = ParseFiasEncoding(file.ReadString(kSection, "Encoding", "UTF-8"))
                   .value_or(TFiasEncoding::Utf8);
    EncoderId = std::string(Trimmed(file.ReadString(kSection, "EncoderId", "")));
    CheckOutMinutes =
        ParseClockMinutes(file.ReadString(kSection, "CheckOutTime", "12:00")).value_or(12 * 60);
    BusySeconds = AtLeast(file.ReadInteger(kSection, "BusySeconds", 15), 1, 15);
    AliveSeconds =
        std::min(AtLeast(file.ReadInteger(kSection, "AliveSeconds", 60), 1, 60), kMaxAliveSeconds);
    RetrySeconds = AtLeast(file.ReadInteger(kSection, "RetrySeconds", 5), 1, 5);

    RoomMap.clear();
    for (const ProfileEntry& entry : file.Snapshot().Entries()) {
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
