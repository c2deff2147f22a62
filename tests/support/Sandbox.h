#pragma once

#include <string>
#include <string_view>
#include <vector>

// A fresh temporary folder, removed with everything in it when the sandbox goes.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // The folder, with a trailing '/'.
    const std::string& Dir() const { return dir_; }
    std::string Path(std::string_view name) const { return dir_ + std::string(name); }

    void WriteFile(std::string_view name, std::string_view bytes) const;
    // The file's bytes; empty when it does not exist.
    std::string ReadFile(std::string_view name) const;
    // The file's lines without their LF; none when it does not exist.
    std::vector<std::string> ReadLines(std::string_view name) const;
    bool Exists(std::string_view name) const;

private:
    std::string dir_;
};
