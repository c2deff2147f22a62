#pragma once

#include "host/ServiceMode.h"

#include <string>

class QApplication;

// The desktop program: starts the service in the program's directory, shows the main window until
// it is allowed to close, then shuts down in order. Returns the exit status.
int RunDoorlockService(QApplication& application, const std::string& programDirectory,
                       TServiceMode mode = smDoorlock);
