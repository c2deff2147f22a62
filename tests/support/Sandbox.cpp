/*
 * Creates a unique temporary folder with mkdtemp and removes it, with everything in it, on
 * destruction. Every file helper resolves its name under that folder.
 */
#include "support/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

Sandbox::Sandbox() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "doorlock-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // The trailing '/' lets Path join a name by plain concatenation.
    dir_ = pattern + '/';
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    // Owner permissions are added back first, so remove_all can delete the contents even if a test
    // took them away. Errors are ignored, so the destructor never throws.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

void Sandbox::WriteFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + Path(name));
    }
}

std::string Sandbox::ReadFile(std::string_view name) const {
    // A missing file leaves the stream unopened; nothing is copied and the result is empty.
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> Sandbox::ReadLines(std::string_view name) const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(name));
    // getline splits only at LF, so a CR LF line keeps its CR. A last line with no LF still
    // counts.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool Sandbox::Exists(std::string_view name) const {
    return std::filesystem::exists(Path(name));
}
