#pragma once

#include <string>
#include <string_view>

// Text inside the program is UTF-8; the log, the settings files and the encoder library use
// the system code page, GBK. These are the only two crossings.

// UTF-8 to GBK. A character GBK cannot hold, or a byte that is not UTF-8, becomes "?".
std::string Utf8ToGbk(std::string_view utf8);

// GBK to UTF-8. A byte sequence that is not GBK becomes "?".
std::string GbkToUtf8(std::string_view gbk);
