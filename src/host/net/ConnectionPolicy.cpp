#include "host/net/ConnectionPolicy.h"

#include <sys/resource.h>

#include <limits>

namespace {

// The log, the settings, the store and its journal files, the encoder library, the listener,
// the I/O machinery, with room to spare.
constexpr rlim_t kOwnDescriptors = 48;

}  // namespace

size_t ConnectionsTheDescriptorLimitAllows() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<size_t>::max();
    }
    return limit.rlim_cur > kOwnDescriptors * 2
               ? static_cast<size_t>(limit.rlim_cur - kOwnDescriptors)
               : static_cast<size_t>(limit.rlim_cur / 2);
}
