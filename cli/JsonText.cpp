/*
 * Makes a JSON string of arbitrary bytes in one pass: jsonString handles ASCII itself and asks
 * utf8Length, at each byte from 0x80 up, how many bytes to copy or whether to replace one.
 */
#include "cli/JsonText.h"

#include <cstdint>
#include <cstdio>

namespace cli {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t utf8Length(std::string_view text)
{
    // text must hold at least one byte, as the lead is read unchecked; jsonString calls this with
    // at inside its text.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    std::uint32_t code = 0;
    // C0 and C1 could begin only overlong forms, and F5 and above only codes past 0x10FFFF, so
    // these ranges leave them out.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, lowest = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, lowest = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, lowest = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        // Six bits join per byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string jsonString(std::string_view text)
{
    std::string json = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t length = utf8Length(text.substr(at));
            if (length == 0) {
                json += "\xEF\xBF\xBD";
                // One byte is passed, not the whole broken sequence, so that what follows is
                // judged afresh: E2 82 41 becomes two U+FFFD and then "A".
                ++at;
            } else {
                json += text.substr(at, length);
                at += length;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            json += escaped;
        } else {
            json += static_cast<char>(c);
        }
        ++at;
    }
    return json + "\"";
}

}  // namespace cli
