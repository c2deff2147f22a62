#pragma once

#include "doorlock/DoorlockRecordManager.h"
#include "host/log/LogFile.h"
#include "host/settings/SysOption.h"
#include "host/text/DateTime.h"
#include "lock/BaseDoorlock.h"

// The process-wide objects a door-lock request or the test dialog works with. The caller holds
// the service lock while it uses them.
struct TDoorlockServices {
    const TSysOption& sysOption;
    TLogFile& log;
    TDoorlockRecordManager& recordStore;
    TBaseDoorlock* driver;  // null: no encoder
    const TClock& clock;
};
