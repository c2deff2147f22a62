#pragma once

#include <cstdint>

// The connection limits when Option.ini names none. Declarations only, so the settings take them
// from here without linking the network code.

// A connection whose request has not arrived whole this long after it was accepted is closed.
inline constexpr int32_t kDefaultIdleTimeoutSeconds = 60;

// A PMS sends one request per connection, one or a few at a time: this is far beyond what it
// needs, yet leaves the default open-file limit (1024) ample room, and at about 18 KB for a
// connection holding a partial request, costs under 4 MB.
inline constexpr int32_t kDefaultMaxConnections = 200;
