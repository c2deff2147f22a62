#pragma once

#include "support/Sandbox.h"

#include <initializer_list>
#include <string>

// A fresh program directory: the named files of the build's bin/ folder copied into a sandbox,
// so a program runs there with its own settings, log and database.
class ProgramFolder : public Sandbox {
public:
    explicit ProgramFolder(std::initializer_list<const char*> files);
};
