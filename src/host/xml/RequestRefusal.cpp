/*
 * Turns every way a request can fail into one log line ending in ", 不作应答". ServeRequest loads the
 * request with LoadRequest, takes the root's trimmed type and calls the handler, turning a
 * TRequestRefused, any other exception or a throw of any other kind into that line. The other
 * functions word the reasons handlers throw or log, passing peer and error text through
 * LoggableText.
 */
#include "host/xml/RequestRefusal.h"

#include "host/text/TextTrim.h"

namespace {

// What an error's own text may add to a line.
constexpr size_t kMaxLoggedErrorText = 160;

}  // namespace

std::string NoReplyLine(std::string_view reason) {
    return std::string(reason) + ", 不作应答";
}

TXmlDocument LoadRequest(const std::string& request) {
    // Checked before parsing so the empty text gets the UTF-8 reason rather than the XML reader's
    // description.
    if (request.empty()) {
        throw TRequestRefused("请求为空或不是有效的 UTF-8");
    }
    TXmlDocument document;
    try {
        document.LoadFromText(request);
    } catch (const TXmlParseError& error) {
        throw TRequestRefused("请求不是有效的 XML (" +
                              LoggableText(error.Description(), kMaxLoggedErrorText) +
                              ", 字节偏移 " + std::to_string(error.Offset()) + ")");
    }
    return document;
}

std::string UnknownTypeReason(std::string_view type) {
    if (type.empty()) {
        return "请求没有类型 (根元素的 type 属性缺少或为空)";
    }
    return "未知的请求类型 '" + LoggableText(type, kMaxLoggedRequestText) + "'";
}

void RequireChildren(const TXmlNode& root, int count, std::string_view type) {
    int present = 0;
    // Counts filled positions from 0 and stops at the first gap; e.g. count 3 with children only
    // at 0 and 1 gives "只有 2 个子节点, 需要 3 个".
    while (present < count && root.Child(present).Exists()) {
        ++present;
    }
    if (present < count) {
        throw TRequestRefused(LoggableText(type, kMaxLoggedRequestText) + " 请求只有 " +
                              std::to_string(present) + " 个子节点, 需要 " + std::to_string(count) +
                              " 个");
    }
}

std::string ErrorReason(std::string_view type, std::string_view what) {
    const std::string shown = LoggableText(what, kMaxLoggedErrorText);
    if (type.empty()) {
        return "处理请求出错 (" + shown + ")";
    }
    return "处理 " + LoggableText(type, kMaxLoggedRequestText) + " 请求出错 (" + shown + ")";
}

std::optional<std::string> ServeRequest(
    const std::string& request,
    const std::function<void(const TXmlNode& root, const std::string& type)>& serve) {
    // Declared outside the try so the catches can name the type when serve fails; it is still
    // empty when loading fails.
    std::string type;
    try {
        const TXmlDocument document = LoadRequest(request);
        const TXmlNode root = document.Root();
        type = TrimBlanksAndControls(root.Attribute("type"));
        serve(root, type);
        return std::nullopt;
    } catch (const TRequestRefused& refusal) {
        return NoReplyLine(refusal.what());
    } catch (const std::exception& error) {
        return NoReplyLine(ErrorReason(type, error.what()));
    } catch (...) {
        return NoReplyLine(ErrorReason(type, "?"));
    }
}

std::string ReplyChildText(const std::string& reply, int position) noexcept {
    // Any failure, a parse error included, ends in the empty text.
    try {
        TXmlDocument document;
        document.LoadFromText(reply);
        const TXmlNode child = document.Root().Child(position);
        return child.Exists() ? child.Text() : std::string();
    } catch (...) {
        return {};
    }
}
