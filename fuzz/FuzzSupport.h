#pragma once

// What the fuzz targets share: their input split into fields, a scratch folder, a connection that
// keeps what a handler sends, a UTF-8 rule of their own and a strict reading of reply documents.

#include "host/log/LogFile.h"
#include "host/net/Connection.h"
#include "host/net/MessageHandler.h"
#include "host/text/DateTime.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Stops the run with the message when the condition does not hold; libFuzzer then keeps the input.
void Require(bool condition, std::string_view what);

// A fuzz input read front to back: one byte of switches, then fields ended by 0x00.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size);

    // The first byte; 0 for an empty input.
    uint8_t Switches() const { return switches_; }
    // The bytes up to the next 0x00, which is consumed; all that is left when there is none.
    std::string Field();
    // What the fields have not taken.
    std::string_view Rest() const { return rest_; }

private:
    uint8_t switches_ = 0;
    std::string_view rest_;
};

// A folder of its own for the process, removed with its contents at exit. In /dev/shm when there
// is one, so that a database's or a settings file's fsync costs nothing.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    // The name in the folder.
    std::string Path(std::string_view name) const;

private:
    std::string dir_;
};

// The request text a handler gets for these bytes from the server: up to the first 0x00, decoded;
// nothing when the server would close the connection over its length.
std::optional<std::string> ServerRequestText(std::string_view bytes);

// Keeps every write a handler makes.
class TCapturedReply final : public TConnection {
public:
    void Write(std::string_view bytes) override { writes_.emplace_back(bytes); }

    // The reply text without its 0x00; nothing when none was sent. Stops the run when more than
    // one was sent or the frame is not one text and one 0x00.
    std::optional<std::string> Reply() const;

private:
    std::vector<std::string> writes_;
};

// The fixed moment every target's clock answers.
const TClock& FuzzClock();
// A log whose lines go nowhere: what a handler logs is no concern of the targets.
TLogFile& DiscardedLog();

// Runs the handler on the request as the server does (an error ends the connection, a reply sent
// before it still counts) and gives the reply it sent, as TCapturedReply::Reply does.
std::optional<std::string> ReplyOf(TMessageHandler& handler, const std::string& request);

// Well-formed UTF-8 by the table of well-formed byte sequences (Unicode, table 3-7): U+0000 to
// U+10FFFF, surrogates and overlong forms excluded. Kept apart from the code under test on purpose.
bool IsWellFormedUtf8(std::string_view bytes);

// The text with every character a reply cannot carry as XML character data (an ill-formed byte,
// a control character other than TAB, LF and CR, U+FFFE, U+FFFF) replaced by '?'.
std::string XmlCharacters(std::string_view bytes);

// Reads a reply as one XML document: no declaration, comment or processing instruction, one
// element at the top and nothing beside it; entities resolved, text and line ends as they stand.
// Nothing when it is not well-formed or is shaped otherwise.
std::optional<pugi::xml_node> ReadReplyDocument(pugi::xml_document& document,
                                                const std::string& reply);

// The root of a reply read as ReadReplyDocument does; stops the run when the reply is not such a
// document or its root is not the named element.
pugi::xml_node ReplyRoot(pugi::xml_document& document, const std::string& reply,
                         std::string_view name);

// The element's children as (name, text) pairs when every child is an element holding text alone
// (or nothing); nothing otherwise.
std::optional<std::vector<std::pair<std::string, std::string>>> TextElements(
    pugi::xml_node element);
