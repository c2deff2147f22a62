/*
 * Tests the XML reader. TXmlDocument parses a text and hands out nodes, and a node gives its own
 * text, children by index, attributes and integer values. The tests cover which nodes count as
 * children, how text and entities are resolved, how DOCTYPE entities are left alone, and how parse
 * errors report a description and a byte offset.
 */
#include "host/xml/XmlReader.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the document, and the tests keep it in scope while they use the returned root.
TXmlNode RootOf(TXmlDocument& document, const std::string& text) {
    document.LoadFromText(text);
    return document.Root();
}

// An element's own Text is its first text run. Comments, CDATA and non-blank text runs count as
// children, while whitespace between tags does not. Indexes outside the range give a node that
// does not exist, and reading its Text throws.
TEST(XmlReaderTest, ChildrenAreElementsCommentsCdataAndNonBlankText) {
    TXmlDocument document;
    const TXmlNode root = RootOf(
        document, "<r type='x'>own value<a>1</a>\r\n  <!--note--> <![CDATA[<raw>]]> tail<b/></r>");
    EXPECT_EQ(root.Text(), "own value");
    EXPECT_EQ(root.Child(0).Text(), "1");
    EXPECT_EQ(root.Child(1).Text(), "note");
    EXPECT_EQ(root.Child(2).Text(), "<raw>");
    EXPECT_EQ(root.Child(3).Text(), " tail");
    EXPECT_EQ(root.Child(4).Text(), "");  // <b/>
    EXPECT_FALSE(root.Child(5).Exists());
    EXPECT_FALSE(root.Child(-1).Exists());
    EXPECT_THROW(root.Child(5).Text(), std::out_of_range);
}

// Entities and numeric character references are decoded into UTF-8. Text is not trimmed, but
// whitespace-only text reads as empty, and with a child in between only the first run ("x") is
// returned.
TEST(XmlReaderTest, TextIsResolvedButNotTrimmed) {
    TXmlDocument document;
    const TXmlNode root = RootOf(
        document, "<r><a> 01 </a><b>   </b><c>&lt;&amp;&#x5F20;&#19977;</c><d>x<e/>y</d></r>");
    EXPECT_EQ(root.Child(0).Text(), " 01 ");
    EXPECT_EQ(root.Child(1).Text(), "");
    EXPECT_EQ(root.Child(2).Text(), "<&张三");
    EXPECT_EQ(root.Child(3).Text(), "x");
}

// The attribute name matches in any case and the value keeps its blanks. A missing attribute reads
// as "".
TEST(XmlReaderTest, AttributeNamesMatchInAnyCase) {
    TXmlDocument document;
    const TXmlNode root = RootOf(document, "<r TYPE=\" IssueCard &amp; \"/>");
    EXPECT_EQ(root.Attribute("type"), " IssueCard & ");
    EXPECT_EQ(root.Attribute("missing"), "");
}

// Integer throws on anything that is not a whole number. IntegerOr returns the default for that
// case and for empty text.
TEST(XmlReaderTest, IntegersStrictOrWithDefault) {
    TXmlDocument document;
    const TXmlNode root = RootOf(document, "<r><a>12</a><b>-3</b><c>1a</c><d></d></r>");
    EXPECT_EQ(root.Child(0).Integer(), 12);
    EXPECT_EQ(root.Child(1).Integer(), -3);
    EXPECT_THROW(root.Child(2).Integer(), std::invalid_argument);
    EXPECT_EQ(root.Child(2).IntegerOr(-1), -1);
    EXPECT_EQ(root.Child(3).IntegerOr(-1), -1);
}

// Empty text, unbalanced tags and a text with no root element all throw runtime_error.
TEST(XmlReaderTest, TextsThatAreNoDocumentAreErrors) {
    for (const char* text :
         {"", "   ", "not xml", "<a><b></a>", "<a>", "<a></b>", "<!-- only -->"}) {
        TXmlDocument document;
        EXPECT_THROW(document.LoadFromText(text), std::runtime_error) << text;
    }
}

// Entities declared in a DOCTYPE are not expanded, so the references stay as literal text.
TEST(XmlReaderTest, DocumentTypeDeclarationsExpandNothing) {
    TXmlDocument document;
    const TXmlNode root =
        RootOf(document,
               "<!DOCTYPE r [<!ENTITY big \"boom\"><!ENTITY file SYSTEM \"file:///etc/passwd\">]>"
               "<r a=\"&big;\"><x>&file;</x></r>");
    EXPECT_EQ(root.Attribute("a"), "&big;");
    EXPECT_EQ(root.Child(0).Text(), "&file;");
}

// The offset points at the fault: in "<a><b></a>" it is 8, the name in the mismatched end tag. In
// "<a b=1/>" it is 5, the unquoted value. In "not xml" it is 7, the end of the text.
TEST(XmlReaderTest, ParseErrorSaysWhatAndWhere) {
    struct Case {
        const char* text;
        const char* description;
        ptrdiff_t offset;
    };
    const Case cases[] = {
        {"<a><b></a>", "Start-end tags mismatch", 8},
        {"<a b=1/>", "Error parsing element attribute", 5},
        {"not xml", "No document element found", 7},
    };
    for (const Case& c : cases) {
        TXmlDocument document;
        try {
            document.LoadFromText(c.text);
            ADD_FAILURE() << c.text;
        } catch (const TXmlParseError& error) {
            EXPECT_EQ(error.Description(), c.description) << c.text;
            EXPECT_EQ(error.Offset(), c.offset) << c.text;
            EXPECT_EQ(std::string(error.what()), std::string("XML: ") + c.description);
        }
    }
}

}  // namespace
