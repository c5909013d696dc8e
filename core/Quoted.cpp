/*
 * Turns raw bytes and counts into text fit for a message. shownText walks its input one UTF-8
 * sequence at a time: sequenceLength measures the sequence at the front, and the loop either
 * copies it whole or hands its bytes to appendEscaped. quoted adds the quotes around that result,
 * while groupedNumber works on its own from the decimal digits.
 */
#include "core/Quoted.h"

#include <cstddef>

namespace modCore {

namespace {

// The high four bits pick the first digit and the low four the second, so 0x9C gives \x9C and a
// byte below 0x10 keeps its leading zero. The parameter is unsigned, so the shift cannot yield a
// negative index into kDigits.
void appendEscaped(std::string& out, unsigned char byte)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at the start of text, or 0: no
// overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t sequenceLength(std::string_view text)
{
    // The text must not be empty, as at(0) is read before any size check. The cast matters where
    // char is signed: a byte such as 0xE2 would otherwise be negative and fail every range test
    // below.
    const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    // low and high bound the second byte only. E0 needs A0 or more and F0 needs 90 or more, since
    // less would be an overlong form; ED stops at 9F, before the surrogates, and F4 at 8F, which
    // ends at U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test stands first, so a sequence cut off by the end of the text returns 0 before
    // its missing bytes are read.
    if (text.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!continuation(at(i))) return 0;
    }
    return length;
}

}  // namespace

std::string shownText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text[0]);
        const std::size_t length = sequenceLength(text);
        // U+0080 to U+009F are the C1 controls, encoded C2 80 to C2 9F.
        const bool control = lead < 0x20 || lead == 0x7F ||
                             (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0);
        // An invalid sequence gives up one byte and the scan resumes at the next, so E2 82 41
        // becomes \xE2\x82A and the valid A survives. A C1 control is valid, so both of its bytes
        // are escaped together.
        if (length == 0 || control) {
            for (std::size_t i = 0; i < (length == 0 ? 1 : length); ++i) {
                appendEscaped(out, static_cast<unsigned char>(text[i]));
            }
            text.remove_prefix(length == 0 ? 1 : length);
            continue;
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::string quoted(std::string_view text)
{
    return '"' + shownText(text) + '"';
}

std::string groupedNumber(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1845 that is
        // at i = 1, with three left. The i > 0 test keeps 845 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace modCore
