#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The lines of a profile file as they were when read, decoded: many lookups for one read. Reads
// by the rules of ProfileFile; a file that could not be read answers nothing.
// One "Key=Value" line of a profile file, as ProfileSnapshot::Entries lists it.
struct ProfileEntry {
    std::string section;  // as written; empty before the first section line
    std::string key;      // as written
    std::string value;    // as ReadValue gives it
    // False when a lookup never reaches the line: it stands before any section, in a second
    // section of the same name, or after the same key in its section.
    bool read = true;
};

class ProfileSnapshot {
public:
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
    // Every key line, in file order.
    std::vector<ProfileEntry> Entries() const;

private:
    friend class ProfileFile;
    std::vector<std::string> lines_;
};

// Keys to set (a value) or remove (nothing), in the order given.
using ProfileChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;
struct ProfileSectionChanges {
    std::string section;
    ProfileChanges changes;
};

// A Windows-style profile file ("[Section]" lines and "Key=Value" lines) in GBK.
// Section and key names match in any letter case; the first matching section and key win;
// lines starting with ';' are comments. Reading never creates or changes the file. Every write
// replaces the file whole through a temporary file in the same folder, so a crash leaves the old
// file or the new one, never half of one; a new file gets mode 0600.
class ProfileFile {
public:
    static constexpr size_t kMaxValueLength = 2047;

    explicit ProfileFile(std::string path);

    const std::string& Path() const { return path_; }

    // The whole file, read once, for several lookups.
    ProfileSnapshot Snapshot() const;

    // The value (UTF-8) with surrounding blanks and one enclosing pair of quotes removed, at most
    // 2047 characters; nothing when the file, the section or the key is missing.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // Decimal with optional sign, or hexadecimal with "0x", "0X" or "$"; anything else, or a
    // value outside the 32-bit signed range, gives the fallback.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
    // Read as an integer: non-zero is true; a value that is no integer gives the fallback.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    // Creates the file or the section when missing, replaces the key's value or appends the key
    // at the end of its section; every other line stays as it was. Throws std::runtime_error
    // "Unable to write to <path>" when the file cannot be written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Several keys of one section in one rewrite of the file: a value sets the key, nothing removes
    // it. Throws like WriteString; then none of them is written.
    void Edit(std::string_view section, const ProfileChanges& changes);
    // Keys of several sections in one rewrite: all of them are written, or none.
    void Edit(const std::vector<ProfileSectionChanges>& sections);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    std::string path_;
};

// The integer rule of ReadInteger, on a value already read.
std::optional<int32_t> ParseProfileInteger(std::string_view text);
