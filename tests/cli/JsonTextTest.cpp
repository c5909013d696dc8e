#include "cli/JsonText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace cli {
namespace {

// Every control character, and DEL, becomes \u00XX; the two characters
// JSON quotes are escaped; nothing else of ASCII changes.
TEST(JsonString, EscapesEveryControlCharacterAndTheQuotes)
{
    for (int c = 0; c < 0x80; ++c) {
        SCOPED_TRACE(c);
        const std::string one(1, static_cast<char>(c));
        std::string expected;
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            expected = escaped;
        } else if (c == '"' || c == '\\') {
            expected = std::string("\\") + static_cast<char>(c);
        } else {
            expected = one;
        }
        EXPECT_EQ(jsonString(one), "\"" + expected + "\"");
    }
    EXPECT_EQ(jsonString(std::string("a\0b", 3)), "\"a\\u0000b\"");
}

// Well-formed UTF-8 passes as it is; every byte of a sequence that is not
// (a surrogate, an overlong form, beyond U+10FFFF, cut short) becomes one
// U+FFFD, so that the output is always valid JSON in UTF-8.
TEST(JsonString, KeepsWellFormedUtf8AndReplacesSurrogatesAndBrokenSequences)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xC3\xA9", "\xC3\xA9"},                  // U+00E9
        {"\xC2\x80", "\xC2\x80"},                  // U+0080, the lowest two-byte form
        {"\xE0\xA0\x80", "\xE0\xA0\x80"},          // U+0800, the lowest three-byte form
        {"\xED\x9F\xBF", "\xED\x9F\xBF"},          // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", "\xEE\x80\x80"},          // U+E000, just above them
        {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},  // U+10000
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the highest
        {"\xED\xA0\x80", replacement + replacement + replacement},  // U+D800, a high surrogate
        {"\xED\xBF\xBF", replacement + replacement + replacement},  // U+DFFF, a low surrogate
        {"\xC1\xBF", replacement + replacement},                    // overlong U+007F
        {"\xE0\x9F\xBF", replacement + replacement + replacement},  // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", replacement + replacement + replacement + replacement},  // overlong U+FFFF
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},  // U+110000
        {"\xE2\x82", replacement + replacement},  // cut short
        {"\x80", replacement},                    // a continuation byte alone
        {"\xC3(", replacement + "("},             // a lead byte without its continuation
    };
    for (const auto& [text, json] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(jsonString(text), "\"" + json + "\"");
    }
}

}  // namespace
}  // namespace cli
