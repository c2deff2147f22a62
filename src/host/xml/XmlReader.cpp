/*
 * Wraps pugixml behind TXmlNode and TXmlDocument. TXmlDocument owns the parsed tree and hands out
 * TXmlNode values holding raw node pointers into it, so a node is usable only while its document
 * lives. LoadFromText must succeed before Root gives an existing node. Child decides what counts
 * as a child node through IsChildNode, and Text, Integer and IntegerOr read an element's leading
 * text.
 */
#include "host/xml/XmlReader.h"

#include "host/text/TextTrim.h"
#include "host/text/WholeNumber.h"

#include <pugixml.hpp>

#include <strings.h>
#include <stdexcept>
#include <vector>

namespace {

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Blank text such as indentation between elements is no child node; declarations, processing
// instructions and other types are none either.
bool IsChildNode(const pugi::xml_node& node) {
    switch (node.type()) {
        case pugi::node_element:
        case pugi::node_comment:
        case pugi::node_cdata:
            return true;
        case pugi::node_pcdata:
            return !IsBlank(node.value());
        default:
            return false;
    }
}

}  // namespace

std::string TXmlNode::Attribute(std::string_view name) const {
    for (const pugi::xml_attribute& attribute : pugi::xml_node(node_).attributes()) {
        const std::string_view candidate = attribute.name();
        // Sizes are compared first so that strncasecmp covers the whole name; "TYPE" matches
        // "type", and the first match in attribute order wins.
        if (candidate.size() == name.size() &&
            strncasecmp(candidate.data(), name.data(), name.size()) == 0) {
            return attribute.value();
        }
    }
    return {};
}

TXmlNode TXmlNode::Child(int position) const {
    if (position < 0 || !node_) {
        return {};
    }
    bool seenElement = false;
    int index = 0;
    for (const pugi::xml_node& child : pugi::xml_node(node_).children()) {
        seenElement = seenElement || child.type() == pugi::node_element;
        // E.g. <r>abc<a/>def</r>: "abc" is skipped, Child(0) is a and Child(1) is "def"; a comment
        // or CDATA counts even before the first element.
        if (!IsChildNode(child) || (child.type() == pugi::node_pcdata && !seenElement)) {
            continue;
        }
        if (index++ == position) {
            return TXmlNode(child.internal_object());
        }
    }
    return {};
}

std::string TXmlNode::Text() const {
    if (!node_) {
        throw std::out_of_range("the request lacks a node it needs");
    }
    const pugi::xml_node node(node_);
    std::string text;
    // E.g. <a>12<!--c-->34<b/>5</a> reads "1234": only text before the first child element,
    // comments and CDATA left out.
    if (node.type() == pugi::node_element) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_element) {
                break;
            }
            if (child.type() == pugi::node_pcdata) {
                text += child.value();
            }
        }
    } else {
        text = node.value();
    }
    return IsBlank(text) ? std::string() : text;
}

int32_t TXmlNode::Integer() const {
    const std::string text = Text();
    if (const auto value = ParseWholeNumber(text)) {
        return *value;
    }
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
}

int32_t TXmlNode::IntegerOr(int32_t fallback) const {
    // A node that does not exist still throws std::out_of_range from Text; only unparsable text
    // falls back.
    return ParseWholeNumber(Text()).value_or(fallback);
}

TXmlDocument::TXmlDocument() : document_(std::make_unique<pugi::xml_document>()) {}
TXmlDocument::~TXmlDocument() = default;
// Defaulted here, where pugi::xml_document is a complete type, as unique_ptr needs for destroying
// it.
TXmlDocument::TXmlDocument(TXmlDocument&&) noexcept = default;
TXmlDocument& TXmlDocument::operator=(TXmlDocument&&) noexcept = default;

void TXmlDocument::LoadFromText(const std::string& text) {
    // Comments and CDATA are nodes; no line-end conversion, so texts stay as received; the
    // document type declaration is skipped, never processed.
    constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_comments |
                                  pugi::parse_wconv_attribute;
    const pugi::xml_parse_result result =
        document_->load_buffer(text.data(), text.size(), kOptions, pugi::encoding_utf8);
    if (!result) {
        throw TXmlParseError(result.description(), result.offset);
    }
    // E.g. a text of only a comment parses but has no element; the end of the text is given as the
    // offset.
    if (!document_->document_element()) {
        throw TXmlParseError("no element at the top level", static_cast<ptrdiff_t>(text.size()));
    }
}

TXmlNode TXmlDocument::Root() const {
    // Before a successful load there is no document element, and the node does not exist.
    return TXmlNode(document_->document_element().internal_object());
}

std::string RequestTypeOf(const std::string& request) noexcept {
    try {
        TXmlDocument document;
        document.LoadFromText(request);
        // Trimmed as ServeRequest trims it, so both give the same type for the same request.
        return TrimBlanksAndControls(document.Root().Attribute("type"));
    } catch (...) {
        return {};
    }
}
