#pragma once

#include "host/settings/FiasEncodingSetting.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The FIAS key link's settings, section Fias of Option.ini, and its room map, section FiasRooms
// (a PMS room number as the key, "building,floor,room" of the lock as the value). Read once at
// start-up; a value that cannot be used gives the default (the settings check names it).
class TFiasOption {
public:
    static constexpr const char* kSection = "Fias";
    static constexpr const char* kRoomSection = "FiasRooms";
    static constexpr int32_t kMaxAliveSeconds = 300;

    enum class TMode { Off = 0, Client = 1, Server = 2 };
    struct TLockRoom {
        std::string buildingCode;
        std::string floorCode;
        std::string roomNo;
    };

    // Stores the path; nothing is read.
    explicit TFiasOption(std::string fileName);

    void Load();

    // The lock's room for a PMS room number, when the map has it.
    std::optional<TLockRoom> LockRoomOf(const std::string& pmsRoom) const;

    std::string FileName;
    TMode Mode = TMode::Off;
    std::string Host;
    int32_t Port = 5010;
    TFiasEncoding Encoding = TFiasEncoding::Utf8;
    std::string EncoderId;          // empty: any
    int32_t CheckOutMinutes = 720;  // of the day: 12:00
    int32_t BusySeconds = 15;
    int32_t AliveSeconds = 60;
    int32_t RetrySeconds = 5;
    std::map<std::string, TLockRoom> RoomMap;
};

// "building,floor,room", each part trimmed of blanks; the room must not be empty.
std::optional<TFiasOption::TLockRoom> ParseLockRoom(std::string_view text);
