#pragma once

#include <string>

// One element of a reply built by concatenation. The text is escaped: it may carry what a
// request or a provider supplied, and must not be able to add elements to the reply.
inline std::string XmlElement(const char* name, const std::string& text) {
    std::string element = std::string("<") + name + ">";
    for (char c : text) {
        switch (c) {
            case '&':
                element += "&amp;";
                break;
            case '<':
                element += "&lt;";
                break;
            case '>':
                element += "&gt;";
                break;
            default:
                element += c;
        }
    }
    return element + "</" + name + ">";
}
