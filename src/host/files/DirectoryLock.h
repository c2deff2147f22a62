#pragma once

#include <string>

// Keeps a directory to this process while it lives: a second process asking for the same
// directory is refused at once. The lock goes with the process, however it ends, so no stale
// lock file is ever left behind.
class TDirectoryLock {
public:
    // Throws std::runtime_error naming the directory when another process holds it, or when it
    // cannot be opened.
    explicit TDirectoryLock(const std::string& directory);
    ~TDirectoryLock();
    TDirectoryLock(const TDirectoryLock&) = delete;
    TDirectoryLock& operator=(const TDirectoryLock&) = delete;

private:
    int fd_ = -1;
};
