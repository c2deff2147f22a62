#pragma once

#include "host/settings/ServiceMode.h"

#include <memory>
#include <string>

class QApplication;
class TServiceApplication;

// The service as the desktop program runs it: the encoder's ShowOptions shows the lock options.
std::unique_ptr<TServiceApplication> CreateDesktopService(const std::string& programDirectory,
                                                          TServiceMode mode);

// The desktop program: starts the service in the program's directory, shows the main window until
// it is allowed to close, then shuts down in order. Returns the exit status.
int RunDoorlockService(QApplication& application, const std::string& programDirectory,
                       TServiceMode mode = smDoorlock);
