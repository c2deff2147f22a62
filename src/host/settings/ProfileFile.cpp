/*
 * Reads and edits INI-style profile files stored in GBK. Reading converts every line to UTF-8 into
 * a ProfileSnapshot, and lookups scan that snapshot. Section and key names match in any letter
 * case, the first matching section and key win, and values are unquoted and cut to kMaxValueLength
 * characters. ProfileFile's read methods take a fresh snapshot on every call, so a missing file
 * gives every fallback. An edit keeps the raw bytes of the lines it leaves alone, applies each
 * section's changes, and writes the result through a temporary file that is renamed over the
 * original.
 */
#include "host/settings/ProfileFile.h"

#include "host/files/FileIo.h"
#include "host/text/CodePage.h"
#include "host/text/WholeNumber.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// One line of the file: the raw GBK bytes as stored (without its LF) and the UTF-8 text that is
// parsed; bytes of GBK characters can look like '[' or ']', so parsing only looks at the text.
struct Line {
    std::string raw;
    std::string text;
};

// Because CR is counted as a blank, CR LF lines parse the same as LF lines.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    // An empty view may have no storage at all, and strncasecmp takes no null pointer.
    return a.size() == b.size() && (a.empty() || strncasecmp(a.data(), b.data(), a.size()) == 0);
}

std::optional<std::string_view> SectionName(std::string_view text) {
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() != '[') {
        return std::nullopt;
    }
    const size_t close = t.find(']');
    // "[Fias]" gives "Fias", "[ Fias " with no closing bracket also gives "Fias", and "[a]b" gives
    // "a"; anything after the bracket is ignored.
    return Trim(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view text) {
    const std::string_view t = Trim(text);
    // A comment line starts with ';', and a line starting with '[' is never an entry, even when it
    // holds an '='.
    if (t.empty() || t.front() == ';' || t.front() == '[') {
        return std::nullopt;
    }
    const size_t equals = t.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    // The split is at the first '=': "Key = a=b" gives the key "Key" and the value "a=b".
    return Entry{Trim(t.substr(0, equals)), Trim(t.substr(equals + 1))};
}

std::string Unquote(std::string_view value) {
    // Only a matching pair of quotes is removed; a value of a single quote character, or one with
    // different quotes at its two ends, stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// First 2047 characters: cut at a character boundary, never inside a UTF-8 sequence.
std::string Truncated(std::string value) {
    size_t characters = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        // Every byte that is not a continuation byte (10xxxxxx) counts as the start of a
        // character; at the start of character 2048 the string is cut just before that byte.
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80 &&
            ++characters > ProfileFile::kMaxValueLength) {
            value.resize(i);
            break;
        }
    }
    return value;
}

bool ReadFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}

std::vector<Line> SplitLines(const std::string& content) {
    std::vector<Line> lines;
    size_t start = 0;
    // A final line with no LF still becomes a line, and a file ending in LF gets no empty last
    // line, because the loop stops once start reaches the size.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string raw = content.substr(start, end - start);
        std::string text = GbkToUtf8(raw);
        lines.push_back({std::move(raw), std::move(text)});
        start = end + 1;
    }
    return lines;
}

// Where a section's lines end: the index after its last non-blank line.
size_t EndOfSection(const std::vector<Line>& lines, size_t header) {
    size_t end = header + 1;
    // Trailing blank lines stay outside the section. With the header at 0, "a=1" at 1, a blank
    // line at 2 and "[B]" at 3, the end is 2, so a new key lands before the blank separator.
    for (size_t i = header + 1; i < lines.size() && !SectionName(lines[i].text); ++i) {
        if (!Trim(lines[i].text).empty()) {
            end = i + 1;
        }
    }
    return end;
}

class TempFile {
public:
    explicit TempFile(const std::string& target) : path_(target + ".XXXXXX") {
        // mkstemp replaces the six X's; the file sits beside the target, so the rename stays on
        // one file system.
        fd_ = mkstemp(path_.data());
        created_ = fd_ >= 0;
    }
    ~TempFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        // Removes the temporary file when Replace failed or was never called; after a successful
        // rename, the path names the target.
        if (created_ && !renamed_) {
            unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Writes the whole text with the given mode and puts it in place of the target.
    bool Replace(const std::string& target, const std::string& bytes, mode_t mode) {
        if (fd_ < 0 || fchmod(fd_, mode) != 0) {
            return false;
        }
        if (!WriteAll(fd_, bytes)) {
            return false;
        }
        // The data is synced before the rename makes it the target. fd_ is cleared whatever close
        // returned, so the destructor never closes it a second time.
        const bool closed = fsync(fd_) == 0 && close(fd_) == 0;
        fd_ = -1;
        renamed_ = closed && rename(path_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false;
    bool renamed_ = false;
};

}  // namespace

std::optional<int32_t> ParseProfileInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // At least one character must follow the prefix, so "0x" alone stays base 10. "-0x10" passes
    // negative, base 16 and "10" on, and "$FF" passes base 16 and "FF".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    return SignedDigitsToInt32(negative, text, base);
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

ProfileSnapshot ProfileFile::Snapshot() const {
    ProfileSnapshot snapshot;
    std::string content;
    // A file that cannot be opened gives an empty snapshot, so every read returns its fallback.
    if (ReadFile(path_, content)) {
        for (Line& line : SplitLines(content)) {
            snapshot.lines_.push_back(std::move(line.text));
        }
    }
    return snapshot;
}

std::optional<std::string> ProfileFile::ReadValue(std::string_view section,
                                                  std::string_view key) const {
    return Snapshot().ReadValue(section, key);
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
    return Snapshot().ReadString(section, key, fallback);
}

int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t fallback) const {
    return Snapshot().ReadInteger(section, key, fallback);
}

std::optional<std::string> ProfileSnapshot::ReadValue(std::string_view section,
                                                      std::string_view key) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        if (const auto name = SectionName(line)) {
            // The next section line after a match ends the search, so a later section with the
            // same name is never read.
            if (inSection) {
                return std::nullopt;
            }
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (const auto entry = EntryOf(line); entry && SameName(entry->key, key)) {
            return Truncated(Unquote(entry->value));
        }
    }
    return std::nullopt;
}

std::string ProfileSnapshot::ReadString(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
    auto value = ReadValue(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

int32_t ProfileSnapshot::ReadInteger(std::string_view section, std::string_view key,
                                     int32_t fallback) const {
    const auto value = ReadValue(section, key);
    if (!value) {
        return fallback;
    }
    // Text that does not parse, such as "yes", also gives the fallback.
    return ParseProfileInteger(*value).value_or(fallback);
}

std::vector<ProfileEntry> ProfileSnapshot::Entries() const {
    std::vector<ProfileEntry> entries;
    std::vector<std::string> sectionsSeen;
    std::optional<std::string> section;  // nothing before the first section line
    bool sectionRead = false;
    size_t sectionStart = 0;
    for (const std::string& line : lines_) {
        if (const auto name = SectionName(line)) {
            section = std::string(*name);
            // A section is read only at its first appearance; a repeated header, in any letter
            // case, marks every entry under it unread, matching ReadValue.
            sectionRead = true;
            for (const std::string& seen : sectionsSeen) {
                sectionRead = sectionRead && !SameName(seen, *name);
            }
            sectionsSeen.push_back(*section);
            sectionStart = entries.size();
            continue;
        }
        const auto entry = EntryOf(line);
        if (!entry) {
            continue;
        }
        bool read = section && sectionRead;
        // Within one appearance of a section, a key already listed marks this one unread. Entries
        // before any section line get section "" and are never read.
        for (size_t i = sectionStart; read && i < entries.size(); ++i) {
            read = !SameName(entries[i].key, entry->key);
        }
        entries.push_back({section.value_or(""), std::string(entry->key),
                           Truncated(Unquote(entry->value)), read});
    }
    return entries;
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any nonzero integer is true; text that does not parse gives the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    Edit(section, {{std::string(key), std::string(value)}});
}

namespace {

// The file's text and mode as an edit starts from them: empty and 0600 for a file that is not
// there yet. False when the file is there but cannot be read, as rewriting it would lose lines.
bool ReadForEdit(const std::string& path, std::string& content, mode_t& mode) {
    mode = 0600;
    if (ReadFile(path, content)) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) {
            // Keeps the permission, setuid, setgid and sticky bits for the rewritten file.
            mode = info.st_mode & 07777;
        }
        return true;
    }
    // Returns true with empty content only when access cannot find the file.
    return access(path.c_str(), F_OK) != 0;
}

// Sets, adds or removes the keys of one section in the lines, creating the section when a value
// needs it; new lines end with eol + LF like the file's own.
void ApplyChanges(std::vector<Line>& lines, std::string_view section, const ProfileChanges& changes,
                  const std::string& eol) {
    std::optional<size_t> header;
    for (size_t i = 0; i < lines.size() && !header; ++i) {
        if (const auto name = SectionName(lines[i].text); name && SameName(*name, section)) {
            header = i;
        }
    }
    for (const auto& [key, value] : changes) {
        // A structured binding is captured through a named reference: C++20 compilers differ on
        // capturing it directly.
        const std::optional<std::string>& newValue = value;
        const auto entryLine = [&](std::string_view name) {
            return Line{Utf8ToGbk(std::string(name) + "=" + *newValue) + eol,
                        std::string(name) + "="};
        };
        // A removal from a section that is not in the file does nothing. A set appends the header
        // and the entry at the end of the file, and later changes in this call then find that
        // header.
        if (!header) {
            if (!value) {
                continue;
            }
            header = lines.size();
            lines.push_back({Utf8ToGbk("[" + std::string(section) + "]") + eol,
                             "[" + std::string(section) + "]"});
            lines.push_back(entryLine(key));
            continue;
        }
        const size_t end = EndOfSection(lines, *header);
        std::optional<size_t> found;
        for (size_t i = *header + 1; i < end && !found; ++i) {
            if (const auto entry = EntryOf(lines[i].text); entry && SameName(entry->key, key)) {
                found = i;
            }
        }
        const auto at = [&lines](size_t i) {
            return lines.begin() + static_cast<std::ptrdiff_t>(i);
        };
        if (found && value) {
            // Keeps the key's spelling as the file has it; the line's text holds only "key=",
            // which is all that later parsing of the line needs.
            lines[*found] = entryLine(EntryOf(lines[*found].text)->key);
        } else if (found) {
            // Only the first line of that key, in the section's first appearance, is removed.
            lines.erase(at(*found));
        } else if (value) {
            // New keys go after the section's last non-blank line.
            lines.insert(at(end), entryLine(key));
        }
    }
}

std::string Serialise(const std::vector<Line>& lines) {
    std::string output;
    for (const Line& line : lines) {
        output += line.raw;
        // Every line gets an LF, so the output always ends in one.
        output += '\n';
    }
    return output;
}

}  // namespace

void ProfileFile::Edit(std::string_view section, const ProfileChanges& changes) {
    Edit({{std::string(section), changes}});
}

void ProfileFile::Edit(const std::vector<ProfileSectionChanges>& sections) {
    const auto fail = [this] { throw std::runtime_error("Unable to write to " + path_); };
    std::string content;
    mode_t mode = 0600;
    if (!ReadForEdit(path_, content, mode)) {
        fail();
    }
    // New lines follow the file's own line ends; a new file gets CR LF.
    const size_t firstEnd = content.find('\n');
    // The first LF decides the line end for new lines: a CR before it, or no LF at all, gives CR
    // LF, and no CR before it gives LF alone.
    const bool lfOnly =
        firstEnd != std::string::npos && (firstEnd == 0 || content[firstEnd - 1] != '\r');
    const std::string eol = lfOnly ? "" : "\r";
    if (!content.empty() && content.back() != '\n') {
        // Gives an unterminated last line the file's line end, so its raw bytes keep the CR that
        // Serialise does not add.
        content += eol + "\n";
    }
    std::vector<Line> lines = SplitLines(content);
    for (const ProfileSectionChanges& section : sections) {
        ApplyChanges(lines, section.section, section.changes, eol);
    }
    // A failure to create, write, sync or rename the temporary file throws, and the original file
    // is left as it was.
    TempFile temp(path_);
    if (!temp.Replace(path_, Serialise(lines), mode)) {
        fail();
    }
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    // Written in decimal, which ParseProfileInteger reads back.
    WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    // Written as "1" or "0", which ReadBool reads back.
    WriteString(section, key, value ? "1" : "0");
}
