#pragma once

#include <QString>

#include <string>

class TSysOption;

// A fixed text of the core as the window shows it: translated when the catalogue has it, else as
// it is. The core stays free of Qt, and log lines and replies keep the core's own text.
QString ShownText(const char* text);
QString ShownText(const std::string& text);

// What the password prompt says to a refused entry, as PasswordRefusalText says it in the log's
// language.
QString ShownPasswordRefusal(const TSysOption& sysOption);
