/*
 * Breaks text at spaces and packs the words greedily into indented lines. The current line is held
 * without its indent, which is added when the line is written out.
 */
#include "core/WrappedText.h"

namespace modCore {

std::string wrappedText(std::string_view text, std::size_t indent)
{
    std::string out;
    std::string line;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the joining space. With indent 2 and a line of 70, a word of 5 fits exactly
        // (78) and one of 6 starts a new line. An empty line takes any word, so an overlong one
        // cannot loop or leave a blank line.
        if (!line.empty() && indent + line.size() + 1 + word.size() > kHelpWidth) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += word;
    }
    if (!line.empty()) {
        out += std::string(indent, ' ') + line + "\n";
    }
    return out;
}

}  // namespace modCore
