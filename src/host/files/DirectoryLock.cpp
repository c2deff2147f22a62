/*
 * Holds an exclusive, non-blocking flock on a read-only descriptor of the directory for the
 * object's lifetime; closing that descriptor in the destructor, or the process ending, releases
 * it.
 */
#include "host/files/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

TDirectoryLock::TDirectoryLock(const std::string& directory) {
    fd_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error(directory + ": " + std::strerror(errno));
    }
    // errno is saved before close can change it; only EWOULDBLOCK means another process holds the
    // lock.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd_);
        throw std::runtime_error(
            error == EWOULDBLOCK
                ? directory + ": another doorlockd or doorlock-gui is already using this directory"
                : directory + ": " + std::strerror(error));
    }
}

TDirectoryLock::~TDirectoryLock() {
    close(fd_);
}
