#include "core/Quoted.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(ShownText, EscapesControlCharactersAndBrokenUtf8Only)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"hero walking.png", "hero walking.png"},
        {"", ""},
        {"\x1B[2K\x1B]0;title\x07", "\\x1B[2K\\x1B]0;title\\x07"},
        {"a\0b"s, "a\\x00b"},
        {"tab\tnew\nline\r", "tab\\x09new\\x0Aline\\x0D"},
        {"del\x7F", "del\\x7F"},
        {"\x1F ~", "\\x1F ~"},
        // U+0085 and U+009B, the C1 controls, are valid UTF-8 but controls all the same.
        {"\xC2\x85\xC2\x9B", "\\xC2\\x85\\xC2\\x9B"},
        {"\xC2\x80|\xC2\x9F", "\\xC2\\x80|\\xC2\\x9F"},
        {"\xC2\xA0", "\xC2\xA0"},
        {"Pok\xC3\xA9mon \xE2\x82\xAC \xF0\x9F\x8E\xAE", "Pok\xC3\xA9mon \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
        {"\xFF\xFE", "\\xFF\\xFE"},
        {"\x80", "\\x80"},
        // Overlong forms, a surrogate, a code point past U+10FFFF.
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"\xF0\x80\x80\xAF", "\\xF0\\x80\\x80\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        // Lead bytes F5 to F7 would begin a code point past U+10FFFF.
        {"\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
        {"\xF6\x80\x80\x80", "\\xF6\\x80\\x80\\x80"},
        {"\xF7\xBF\xBF\xBF", "\\xF7\\xBF\\xBF\\xBF"},
        // A sequence cut short, at the end and before another character.
        {"ab\xE2\x82", "ab\\xE2\\x82"},
        {"\xE2\x82z", "\\xE2\\x82z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modCore::shownText(c.text), c.shown) << c.shown;
        EXPECT_EQ(modCore::quoted(c.text), "\"" + c.shown + "\"");
    }

    // A text that ends inside a sequence whose rest lies just past its end:
    // the bytes beyond the text are not its own.
    const std::string euro = "\xE2\x82\xAC";
    EXPECT_EQ(modCore::shownText(std::string_view(euro).substr(0, 2)), "\\xE2\\x82");
}

TEST(GroupedNumber, PutsACommaBetweenEveryThreeDigits)
{
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {41, "41"}, {123456, "123,456"},
        {1845493773, "1,845,493,773"}, {18446744073709551615u, "18,446,744,073,709,551,615"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(modCore::groupedNumber(value), text);
    }
}

}  // namespace
