/*
 * Copies each named file from the build's bin folder into the fresh sandbox; copy_file throws when
 * it cannot.
 */
#include "support/ProgramFolder.h"

#include <filesystem>

ProgramFolder::ProgramFolder(std::initializer_list<const char*> files) {
    for (const char* file : files) {
        std::filesystem::copy_file(std::filesystem::path(DOORLOCK_BIN_DIR) / file, Path(file));
    }
}
