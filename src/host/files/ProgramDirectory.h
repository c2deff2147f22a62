#pragma once

#include <string>

// Directory of the running executable, with a trailing '/'. The current directory plays no part.
// Throws std::runtime_error when the executable's path cannot be read.
std::string ProgramDirectory();
