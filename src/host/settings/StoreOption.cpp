/*
 * Reads the Store section into TStoreOption and checks connection strings for a password. Load
 * falls back to SQLite when ParseStoreEngine rejects the name, and StoreEngineName gives back a
 * name it accepts. ConnectionHasPassword tells the two libpq forms apart by prefix: a URI goes to
 * UriHasPassword, anything else is scanned as key = value pairs.
 */
#include "host/settings/StoreOption.h"

#include "host/settings/ProfileFile.h"

#include <strings.h>

#include <cctype>

namespace {

// The unsigned char cast keeps isspace defined for bytes above 0x7F, such as those of GBK text.
bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool UriHasPassword(std::string_view uri) {
    const size_t scheme = uri.find("://");
    std::string_view rest = uri.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?"));
    const size_t at = rest.rfind('@');
    if (at != std::string_view::npos && rest.substr(0, at).find(':') != std::string_view::npos) {
        return true;
    }
    // The query may name it too: ?password=...
    const size_t query = uri.find('?');
    if (query == std::string_view::npos) {
        return false;
    }
    std::string_view parameters = uri.substr(query + 1);
    while (!parameters.empty()) {
        const size_t end = parameters.find('&');
        const std::string_view parameter = parameters.substr(0, end);
        // The size check keeps strncasecmp inside the parameter, whose data need not end in NUL;
        // case is ignored, so "Password=x" counts.
        if (parameter.size() >= 9 && strncasecmp(parameter.data(), "password=", 9) == 0) {
            return true;
        }
        parameters = end == std::string_view::npos ? "" : parameters.substr(end + 1);
    }
    return false;
}

}  // namespace

TStoreOption::TStoreOption(std::string fileName) : FileName(std::move(fileName)) {}

void TStoreOption::Load() {
    const ProfileFile file(FileName);
    // An unknown name such as "mysql" gives nothing, hence SQLite; " PostgreSQL " gives
    // Postgresql.
    Engine =
        ParseStoreEngine(file.ReadString(kSection, "Engine", "sqlite")).value_or(TEngine::Sqlite);
    Connection = std::string(Trimmed(file.ReadString(kSection, "Connection", "")));
}

std::optional<TStoreOption::TEngine> ParseStoreEngine(std::string_view text) {
    const std::string name(Trimmed(text));
    if (strcasecmp(name.c_str(), "sqlite") == 0) {
        return TStoreOption::TEngine::Sqlite;
    }
    if (strcasecmp(name.c_str(), "postgresql") == 0) {
        return TStoreOption::TEngine::Postgresql;
    }
    return std::nullopt;
}

const char* StoreEngineName(TStoreOption::TEngine engine) {
    // Any engine other than Postgresql is named "sqlite".
    return engine == TStoreOption::TEngine::Postgresql ? "postgresql" : "sqlite";
}

bool ConnectionHasPassword(std::string_view connection) {
    connection = Trimmed(connection);
    if (connection.starts_with("postgresql://") || connection.starts_with("postgres://")) {
        return UriHasPassword(connection);
    }
    // key = value pairs; a value is a word or 'quoted', with backslash escapes.
    size_t at = 0;
    while (at < connection.size()) {
        while (at < connection.size() && IsBlank(connection[at])) {
            ++at;
        }
        const size_t keyStart = at;
        while (at < connection.size() && connection[at] != '=' && !IsBlank(connection[at])) {
            ++at;
        }
        const std::string key(connection.substr(keyStart, at - keyStart));
        while (at < connection.size() && IsBlank(connection[at])) {
            ++at;
        }
        if (at >= connection.size() || connection[at] != '=') {
            return false;  // libpq refuses the whole string
        }
        ++at;
        while (at < connection.size() && IsBlank(connection[at])) {
            ++at;
        }
        // Inside quotes a backslash skips the next character, so \' does not close the value; the
        // ++at after the loop passes the closing quote. For "host='password=x'" the key is host
        // and the quoted value is skipped whole, so the result is false.
        if (at < connection.size() && connection[at] == '\'') {
            for (++at; at < connection.size() && connection[at] != '\''; ++at) {
                at += connection[at] == '\\';
            }
            ++at;
        } else {
            while (at < connection.size() && !IsBlank(connection[at])) {
                at += connection[at] == '\\' ? 2 : 1;
            }
        }
        if (strcasecmp(key.c_str(), "password") == 0) {
            return true;
        }
    }
    return false;
}
