#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// FIAS has no encoding negotiation, so the code page of a link's bytes is a setting of the link.
// Inside the program the text is UTF-8.
enum class TFiasEncoding { Utf8, Gbk };

// The setting's text, "UTF-8" or "GBK" in any letter case; nothing for any other text.
std::optional<TFiasEncoding> ParseFiasEncoding(std::string_view setting);

// "UTF-8" or "GBK", as the setting is written.
const char* FiasEncodingName(TFiasEncoding encoding);

// The most bytes one character takes on the link, so the most a record of kMaxFiasRecordChars
// characters can take: 4 for UTF-8, 2 for GBK.
size_t MaxFiasBytesPerChar(TFiasEncoding encoding);

// A record's bytes as UTF-8 text. A byte sequence that is no character of the encoding becomes
// one '?' and never takes an ASCII byte with it, so a '|' after a bad byte still ends its field.
std::string DecodeFiasBytes(std::string_view bytes, TFiasEncoding encoding);

// UTF-8 text as the link's bytes. What the encoding cannot hold, and bytes that are not UTF-8,
// become '?'.
std::string EncodeFiasText(std::string_view text, TFiasEncoding encoding);
