#pragma once

#include "host/settings/FiasEncodingSetting.h"

#include <cstddef>
#include <string>
#include <string_view>

// The link's bytes in its encoding; inside the program the text is UTF-8.

// The most bytes one character takes on the link, so the most a record of kMaxFiasRecordChars
// characters can take: 4 for UTF-8, 2 for GBK.
size_t MaxFiasBytesPerChar(TFiasEncoding encoding);

// A record's bytes as UTF-8 text. A byte sequence that is no character of the encoding becomes
// one '?' and never takes an ASCII byte with it, so a '|' after a bad byte still ends its field.
std::string DecodeFiasBytes(std::string_view bytes, TFiasEncoding encoding);

// UTF-8 text as the link's bytes. What the encoding cannot hold, and bytes that are not UTF-8,
// become '?'.
std::string EncodeFiasText(std::string_view text, TFiasEncoding encoding);
