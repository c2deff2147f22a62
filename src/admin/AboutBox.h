#pragma once

#include "host/settings/ServiceMode.h"

#include <string>

// What the About box shows for a service mode. The copyright line and the company name come from
// the build (CMake settings DOORLOCK_COPYRIGHT and DOORLOCK_COMPANY).
struct AboutTexts {
    std::string caption;
    std::string title;
    std::string version;
    std::string copyright;
    std::string company;
    std::string number;  // the version alone, for a window that words "版本" its own way
};

AboutTexts AboutTextsFor(TServiceMode mode);
