#pragma once

#include "host/xml/XmlReader.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A request that gets no reply leaves one log line that says why, so that whoever wrote the
// request can find the mistake: the reason, then ", 不作应答". The reasons are worded here, for
// every handler family alike; texts from the peer or a provider in them are shown by
// LoggableText, short and without control characters, so the line stays one bounded line.

// A request the handler will not carry out; what() is the reason.
class TRequestRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest text from a request (a type, a date) a reason shows.
inline constexpr size_t kMaxLoggedRequestText = 64;

// The log line for a request that gets no reply: the reason, then ", 不作应答".
std::string NoReplyLine(std::string_view reason);

// Parses the request text. Throws TRequestRefused "请求为空或不是有效的 UTF-8" for the empty text
// (what the framing makes of malformed UTF-8), or "请求不是有效的 XML (<the reader's description>,
// 字节偏移 <offset>)".
TXmlDocument LoadRequest(const std::string& request);

// The reason for a type no handler serves: "请求没有类型 (根元素的 type 属性缺少或为空)" for the
// empty type, "未知的请求类型 '<type>'" otherwise.
std::string UnknownTypeReason(std::string_view type);

// Throws TRequestRefused "<type> 请求只有 <n> 个子节点, 需要 <count> 个" unless the root has child
// nodes at positions 0 to count - 1.
void RequireChildren(const TXmlNode& root, int count, std::string_view type);

// The reason for any other error that ended a request: "处理 <type> 请求出错 (<what>)", or
// "处理请求出错 (<what>)" when the type is not known.
std::string ErrorReason(std::string_view type, std::string_view what);

// The text of the reply root's child element at a 0-based position; empty when the reply does not
// parse or has no such child. Never throws.
std::string ReplyChildText(const std::string& reply, int position) noexcept;

// Reads the request and hands its root and its trimmed type attribute to serve. Nothing when
// serve has run to its end; otherwise, whether the request could not be read or serve refused
// it or failed, the one log line that says why no reply comes.
std::optional<std::string> ServeRequest(
    const std::string& request,
    const std::function<void(const TXmlNode& root, const std::string& type)>& serve);
