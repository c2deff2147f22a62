#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

// The few reading operations the request handlers need, over pugixml. No document type
// declaration is processed and only the predefined and numeric entities are expanded, so no
// request can make the reader expand text or reach a file.

class TXmlNode {
public:
    TXmlNode() = default;

    bool Exists() const { return node_ != nullptr; }

    // The value of the attribute whose name matches in any letter case; empty when absent.
    std::string Attribute(std::string_view name) const;

    // The child node at a 0-based position, or a node that does not exist. Child nodes are child
    // elements, comments, CDATA sections and non-blank runs of text, in document order; text
    // before the first child element is the element's own value and no child node.
    TXmlNode Child(int position) const;

    // The node's own text, entities resolved, not trimmed; for an element its text before any
    // child element. Text of only white space reads as empty. Throws std::out_of_range for a node
    // that does not exist.
    std::string Text() const;
    // The text as a signed 32-bit whole number (leading blanks and a sign allowed, nothing after
    // the digits); throws std::invalid_argument when it is none.
    int32_t Integer() const;
    // The same, or the fallback when the text is no whole number.
    int32_t IntegerOr(int32_t fallback) const;

private:
    friend class TXmlDocument;
    explicit TXmlNode(pugi::xml_node_struct* node) : node_(node) {}

    // A node of the document that made it; the document outlives its nodes.
    pugi::xml_node_struct* node_ = nullptr;
};

// A text that is no document: the reader's description of the fault ("Start-end tags mismatch")
// and the byte offset in the text where reading stopped. what() is "XML: " and the description.
class TXmlParseError : public std::runtime_error {
public:
    TXmlParseError(const std::string& description, ptrdiff_t offset)
        : std::runtime_error("XML: " + description), description_(description), offset_(offset) {}

    const std::string& Description() const { return description_; }
    ptrdiff_t Offset() const { return offset_; }

private:
    std::string description_;
    ptrdiff_t offset_;
};

class TXmlDocument {
public:
    TXmlDocument();
    ~TXmlDocument();
    TXmlDocument(TXmlDocument&&) noexcept;
    TXmlDocument& operator=(TXmlDocument&&) noexcept;

    // Parses a whole document. Throws TXmlParseError when the text does not parse or has no
    // element at the top level.
    void LoadFromText(const std::string& text);
    // The first element at the top level.
    TXmlNode Root() const;

private:
    std::unique_ptr<pugi::xml_document> document_;
};

// The trimmed type attribute of the request's root element; empty when the text does not parse.
// Never throws.
std::string RequestTypeOf(const std::string& request) noexcept;
