/*
 * WriteAll loops until every byte is written. AppendWhole builds on it, noting the file's end
 * first and cutting back to it when the write fails part way.
 */
#include "host/files/FileIo.h"

#include <unistd.h>

#include <cerrno>

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool AppendWhole(int fd, std::string_view bytes) {
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) {
        return false;
    }
    if (WriteAll(fd, bytes)) {
        return true;
    }
    // errno is saved around the truncation, so the caller sees the write's error.
    const int error = errno;
    while (ftruncate(fd, end) != 0 && errno == EINTR) {
    }
    errno = error;
    return false;
}
