#pragma once

#include <strings.h>

#include <optional>
#include <string>
#include <string_view>

// FIAS has no encoding negotiation, so the code page of a link's bytes is a setting of the link.
// Declarations only, so that what speaks FIAS without the settings (the client tool) needs no
// settings code.
enum class TFiasEncoding { Utf8, Gbk };

// "UTF-8" or "GBK", as the setting is written.
inline const char* FiasEncodingName(TFiasEncoding encoding) {
    return encoding == TFiasEncoding::Gbk ? "GBK" : "UTF-8";
}

// The setting's text, "UTF-8" or "GBK" in any letter case; nothing for any other text.
inline std::optional<TFiasEncoding> ParseFiasEncoding(std::string_view setting) {
    const std::string name(setting);
    for (const TFiasEncoding encoding : {TFiasEncoding::Utf8, TFiasEncoding::Gbk}) {
        if (strcasecmp(name.c_str(), FiasEncodingName(encoding)) == 0) {
            return encoding;
        }
    }
    return std::nullopt;
}
