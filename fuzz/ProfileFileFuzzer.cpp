// The profile-file reader and writer on arbitrary file bytes. One key is written; then
// - it reads back as written, when the value is one a profile file can hold as it is;
// - every other section and key the file named reads as before;
// - every line but the key's (and its section's header, when that was new) is byte for byte as
//   before, in the same order;
// - the file keeps its mode, or gets 0600 when it is new;
// - every value read as an integer follows the integer rule, checked by a reading of its own.
//
// Input: one byte of switches (low bit: the file exists), then the section, the key and the value,
// each ended by 0x00, then the file's bytes.

#include "FuzzSupport.h"

#include "host/settings/ProfileFile.h"
#include "host/text/CodePage.h"

#include <sys/stat.h>

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr size_t kMostNames = 8;

bool GbkHolds(const std::string& text) {
    return IsWellFormedUtf8(text) && GbkToUtf8(Utf8ToGbk(text)) == text;
}

bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool Trimmed(std::string_view text) {
    return text.empty() || (kBlanks.find(text.front()) == std::string_view::npos &&
                            kBlanks.find(text.back()) == std::string_view::npos);
}

// Names a writer can put in a line and a reader find again.
bool UsableSection(const std::string& name) {
    return GbkHolds(name) && !HasControl(name) && Trimmed(name) &&
           name.find(']') == std::string::npos;
}

bool UsableKey(const std::string& name) {
    return GbkHolds(name) && !HasControl(name) && Trimmed(name) &&
           name.find('=') == std::string::npos &&
           (name.empty() || (name.front() != ';' && name.front() != '['));
}

// A value that reads back as it was written: no line end, no blanks or quotes around it, at most
// the longest value a reader gives.
bool ValueReadsBack(const std::string& value) {
    const size_t characters =
        static_cast<size_t>(std::count_if(value.begin(), value.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return GbkHolds(value) && value.find('\n') == std::string::npos && Trimmed(value) && !quoted &&
           characters <= ProfileFile::kMaxValueLength;
}

std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        lines.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return lines;
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    return first == std::string_view::npos
               ? std::string_view()
               : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Section and key names the file seems to hold: probes for the real reader, which decides.
void CollectNames(std::string_view bytes, std::vector<std::string>& sections,
                  std::vector<std::string>& keys) {
    for (const std::string& line : Lines(bytes)) {
        const std::string text = GbkToUtf8(line);
        const std::string_view t = Trim(text);
        if (!t.empty() && t.front() == '[' && sections.size() < kMostNames) {
            sections.emplace_back(Trim(t.substr(1, t.find(']') - 1)));
        } else if (const size_t equals = t.find('=');
                   equals != std::string_view::npos && keys.size() < kMostNames) {
            keys.emplace_back(Trim(t.substr(0, equals)));
        }
    }
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        return (c | 0x20) - 'a' + 10;
    }
    return 99;
}

// The integer rule: a sign, then decimal digits, or hexadecimal after "0x", "0X" or "$"; within
// 32 bits signed.
std::optional<int32_t> ExpectedInteger(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text.substr(0, 2) == "0x") {
        base = 16, text.remove_prefix(2);
    } else if (text.size() > 2 && text.substr(0, 2) == "0X") {
        base = 16, text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16, text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    long long magnitude = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit >= base) {
            return std::nullopt;
        }
        magnitude = std::min(magnitude * base + digit, 1LL << 40);
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// The new file is the old one with at most one line replaced, or one line inserted, or a header
// and a line added; an old last line without its LF may have gained the file's line end.
void CheckOtherLines(const std::string& before, const std::string& after) {
    const std::vector<std::string> old = Lines(before);
    const std::vector<std::string> now = Lines(after);
    const bool openEnd = !before.empty() && before.back() != '\n';
    const auto same = [&](size_t o, size_t n) {
        return now[n] == old[o] || (openEnd && o + 1 == old.size() && now[n] == old[o] + "\r");
    };
    size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && same(prefix, prefix)) {
        ++prefix;
    }
    size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           same(old.size() - 1 - suffix, now.size() - 1 - suffix)) {
        ++suffix;
    }
    const size_t removed = old.size() - prefix - suffix;
    const size_t added = now.size() - prefix - suffix;
    Require((removed == 0 && added <= 2) || (removed == 1 && added == 1),
            "a write changed lines other than its own");
    Require(!after.empty() && after.back() == '\n', "a written file does not end with a line end");
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out.flush()), "cannot lay down the file");
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TScratchFolder folder;
    static const std::string path = folder.Path("Option.ini");

    TFuzzInput input(data, size);
    const bool exists = input.Switches() & 1;
    const std::string section = input.Field();
    const std::string key = input.Field();
    const std::string value = input.Field();
    const std::string_view bytes = input.Rest();
    if (!UsableSection(section) || !UsableKey(key) || value.find('\n') != std::string::npos) {
        return -1;  // names and values a writer cannot keep apart from other lines: no contract
    }

    std::remove(path.c_str());
    const std::string before = exists ? std::string(bytes) : std::string();
    if (exists) {
        WriteBytes(path, bytes);
        chmod(path.c_str(), 0640);
    }
    std::vector<std::string> sections{section};
    std::vector<std::string> keys{key};
    CollectNames(before, sections, keys);

    ProfileFile file(path);
    const ProfileSnapshot old = file.Snapshot();
    for (const std::string& s : sections) {
        for (const std::string& k : keys) {
            if (const auto read = old.ReadValue(s, k)) {
                Require(ParseProfileInteger(*read) == ExpectedInteger(*read),
                        "ParseProfileInteger");
                Require(old.ReadInteger(s, k, -7) == ExpectedInteger(*read).value_or(-7),
                        "ReadInteger");
            }
        }
    }

    file.WriteString(section, key, value);

    if (ValueReadsBack(value)) {
        Require(file.ReadValue(section, key) == value, "the written value does not read back");
    }
    const ProfileSnapshot now = file.Snapshot();
    for (const std::string& s : sections) {
        for (const std::string& k : keys) {
            if (!(SameName(s, section) && SameName(k, key))) {
                Require(now.ReadValue(s, k) == old.ReadValue(s, k), "a write changed another key");
            }
        }
    }
    CheckOtherLines(before, ReadBytes(path));
    struct stat info {};
    Require(stat(path.c_str(), &info) == 0 && (info.st_mode & 07777) == (exists ? 0640u : 0600u),
            "the file's mode");
    return 0;
}
