#pragma once

#include <cstdint>

class TSysOption;

// Which of the three services the process offers; fixed before the server starts.
enum TServiceMode : int32_t { smDoorlock = 1, smPolice = 2, smMember = 3 };

struct ServiceModeInfo {
    const char* title;      // window and application title
    const char* startLine;  // shown when the server starts
    int32_t TSysOption::*port;
};

// Title, start line and port setting of a mode; throws std::invalid_argument for another value.
const ServiceModeInfo& InfoOf(TServiceMode mode);

// The same for every mode; ends with the full-width full stop.
inline constexpr const char* kServerStoppedLine = "接口监听服务器已经停止。";
