/*
 * Reads the directory from the Linux /proc/self/exe link: /usr/bin/prog gives /usr/bin/.
 */
#include "host/files/ProgramDirectory.h"

#include <filesystem>
#include <stdexcept>

std::string ProgramDirectory() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("Cannot find the program's directory: " + error.message());
    }
    return exe.parent_path().string() + '/';
}
