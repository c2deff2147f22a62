#pragma once

#include <string_view>

// Writes all bytes to the descriptor, retrying short writes and EINTR; false on any error.
bool WriteAll(int fd, std::string_view bytes);

// Appends the bytes to a file opened for appending, whole or not at all: when the write fails
// part way (a full disk), the file is cut back to where it ended, so what comes next does not
// run on from a fragment. False when nothing was added.
bool AppendWhole(int fd, std::string_view bytes);
