#pragma once

#include <string>

// One element of a reply built by plain concatenation: no escaping, as the peers expect.
inline std::string XmlElement(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
}
