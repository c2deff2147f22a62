#pragma once

#include <iosfwd>
#include <string>

// What the headless service does besides serving: the administrator's tools.

// Checks the settings and the record store of the data directory without starting anything
// or changing a file: prints every setting finding, the settings in force and the store's state.
// Returns the exit status: 0 when there is nothing to report, 1 otherwise.
int CheckDataDirectory(const std::string& dataDirectory, std::ostream& out);

// Sets the administrator password in the data directory's Option.ini from the input, stored as
// the desktop program stores it (only the Password key is written). On a terminal the two
// entries are asked for without echo; otherwise they are the first two lines. An empty password
// is refused. When run as root, the file stays the directory owner's, so the service can read it.
// Returns the exit status.
int SetPasswordFromInput(const std::string& dataDirectory, std::istream& in, std::ostream& err);
