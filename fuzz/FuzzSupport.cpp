/*
 * Gives the fuzz targets their shared tools: an input split into a switch byte and fields ended by
 * 0x00, a scratch folder that removes itself, a connection that records each write, and strict
 * checks on replies. ServerRequestText frames raw bytes as the server does before a handler sees
 * them. ReplyOf runs a handler and returns the single captured reply, which ReadReplyDocument,
 * ReplyRoot and TextElements then take apart. WellFormedSequence is the one UTF-8 step under both
 * IsWellFormedUtf8 and XmlCharacters, and Require ends the run on any failed check.
 */
#include "FuzzSupport.h"

#include "host/net/RequestFraming.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

void Require(bool condition, std::string_view what) {
    // Aborting rather than throwing means no catch-all, such as the one in ReplyOf, can swallow a
    // failed check.
    if (!condition) {
        // The precision argument bounds the print, since a string_view need not end in 0x00.
        std::fprintf(stderr, "broken invariant: %.*s\n", static_cast<int>(what.size()),
                     what.data());
        std::abort();
    }
}

TFuzzInput::TFuzzInput(const uint8_t* data, size_t size)
    : rest_(reinterpret_cast<const char*>(data), size) {
    // An empty input leaves switches_ at 0 and rest_ empty, so every Field is then "".
    if (!rest_.empty()) {
        switches_ = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
    }
}

std::string TFuzzInput::Field() {
    // With rest "ab\0cd", this call gives "ab" and leaves "cd"; the next finds no 0x00 (npos), so
    // substr takes all of "cd" and the prefix removal empties rest.
    const size_t end = rest_.find('\0');
    std::string field(rest_.substr(0, end));
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return field;
}

TScratchFolder::TScratchFolder() {
    std::error_code error;
    // The error_code overload makes a failed check count as no /dev/shm instead of throwing.
    const bool shm = std::filesystem::is_directory("/dev/shm", error);
    std::string pattern =
        (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
        "doorlock-fuzz.XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the folder's real name.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a scratch folder from " + pattern);
    }
    // The trailing slash lets Path join a name by plain concatenation.
    dir_ = pattern + "/";
}

TScratchFolder::~TScratchFolder() {
    std::error_code ignored;
    // Errors are ignored because a destructor must not throw.
    std::filesystem::remove_all(dir_, ignored);
}

std::string TScratchFolder::Path(std::string_view name) const {
    return dir_ + std::string(name);
}

std::optional<std::string> ServerRequestText(std::string_view bytes) {
    TRequestReader reader;
    reader.Append(bytes);
    // The single 0x00 ends the request where the bytes had none; any status but Complete yields
    // nothing.
    if (reader.Append(std::string_view("\0", 1)) != TRequestReader::Status::Complete) {
        return std::nullopt;
    }
    return DecodeRequestText(reader.Request());
}

std::optional<std::string> TCapturedReply::Reply() const {
    if (writes_.empty()) {
        return std::nullopt;
    }
    // No write means no reply; one write must be the whole frame.
    Require(writes_.size() == 1, "a handler sent more than one reply");
    const std::string& frame = writes_.front();
    Require(!frame.empty() && frame.find('\0') == frame.size() - 1,
            "a reply is not one text followed by one 0x00");
    return frame.substr(0, frame.size() - 1);
}

namespace {

// Length of the well-formed sequence at the start of the bytes; 0 when it is ill-formed.
size_t WellFormedSequence(std::string_view bytes) {
    struct Row {
        unsigned char firstLow, firstHigh, secondLow, secondHigh;
        size_t length;
    };
    // Table 3-7: the first byte picks the row, the row bounds the second byte; later ones are
    // always 80..BF.
    static constexpr Row kRows[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    // Only called on non-empty bytes; later indexes are read only after the length check below.
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (const Row& row : kRows) {
        // E0 9F 80 matches the E0 row, but 9F is below A0, so the overlong form gives 0; ED A0 80
        // fails the same way as a surrogate.
        if (byte(0) < row.firstLow || byte(0) > row.firstHigh) {
            continue;
        }
        if (bytes.size() < row.length) {
            return 0;
        }
        if (row.length > 1 && (byte(1) < row.secondLow || byte(1) > row.secondHigh)) {
            return 0;
        }
        for (size_t i = 2; i < row.length; ++i) {
            if (byte(i) < 0x80 || byte(i) > 0xBF) {
                return 0;
            }
        }
        return row.length;
    }
    // Bytes 80..C1 and F5..FF fall in no row.
    return 0;
}

}  // namespace

bool IsWellFormedUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t length = WellFormedSequence(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

std::string XmlCharacters(std::string_view bytes) {
    std::string text;
    while (!bytes.empty()) {
        const size_t length = WellFormedSequence(bytes);
        const std::string_view character = bytes.substr(0, length);
        const unsigned char first = static_cast<unsigned char>(bytes.front());
        const bool control =
            length == 1 && first < 0x20 && first != '\t' && first != '\n' && first != '\r';
        // These are the encodings of U+FFFE and U+FFFF.
        const bool nonCharacter = character == "\xEF\xBF\xBE" || character == "\xEF\xBF\xBF";
        if (length == 0 || control || nonCharacter) {
            text += '?';
            // An ill-formed byte is skipped alone, so "\xC3A" becomes "?A".
            bytes.remove_prefix(length == 0 ? 1 : length);
        } else {
            text += character;
            bytes.remove_prefix(length);
        }
    }
    return text;
}

std::optional<pugi::xml_node> ReadReplyDocument(pugi::xml_document& document,
                                                const std::string& reply) {
    // Every kind of node is kept so that anything but elements and text shows.
    constexpr unsigned kFlags = pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_cdata |
                                pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                                pugi::parse_doctype;
    if (!document.load_buffer(reply.data(), reply.size(), kFlags, pugi::encoding_utf8)) {
        return std::nullopt;
    }
    const pugi::xml_node root = document.first_child();
    // Declarations, comments and the rest are kept as nodes by the flags, so any of them beside
    // the root makes it not the sole child and fails here.
    if (!root || root != document.last_child() || root.type() != pugi::node_element) {
        return std::nullopt;
    }
    return root;
}

pugi::xml_node ReplyRoot(pugi::xml_document& document, const std::string& reply,
                         std::string_view name) {
    const auto root = ReadReplyDocument(document, reply);
    Require(root && std::string_view(root->name()) == name,
            "the reply is no " + std::string(name) + " document");
    return *root;
}

std::optional<std::vector<std::pair<std::string, std::string>>> TextElements(
    pugi::xml_node element) {
    std::vector<std::pair<std::string, std::string>> elements;
    for (const pugi::xml_node child : element.children()) {
        // A text, comment or attribute directly under the element rejects the whole list.
        if (child.type() != pugi::node_element || child.first_attribute()) {
            return std::nullopt;
        }
        const pugi::xml_node text = child.first_child();
        // An empty child gives ""; CDATA or mixed content fails.
        if (text && (text.type() != pugi::node_pcdata || text != child.last_child())) {
            return std::nullopt;
        }
        elements.emplace_back(child.name(), text ? text.value() : "");
    }
    return elements;
}

const TClock& FuzzClock() {
    // A fixed time makes each reply depend on the input alone.
    static const TFixedClock clock(EncodeDateTime({2008, 12, 5, 10, 0, 0}));
    return clock;
}

TLogFile& DiscardedLog() {
    // Calling FuzzClock here builds the clock before the log that refers to it.
    static TLogFile log("/dev/null", FuzzClock());
    return log;
}

std::optional<std::string> ReplyOf(TMessageHandler& handler, const std::string& request) {
    TCapturedReply connection;
    try {
        handler.HandleMessage(connection, request);
    } catch (...) {
        // the server ends the connection; a reply sent before still counts
    }
    return connection.Reply();
}
