#pragma once

#include <string_view>

// Writes all bytes to the descriptor, retrying short writes and EINTR; false on any error.
bool WriteAll(int fd, std::string_view bytes);
