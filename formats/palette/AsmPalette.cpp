/*
 * Reads, recognises and writes palettes kept as assembler source lines. forEachLine does the
 * splitting, numbering and comment removal for both the reader and the recogniser, so they see the
 * same lines; each passes it a callback that returns false to stop early. valuesOf decides whether
 * a line is an RGB line at all, and readAsm then checks its values strictly. The writer's output,
 * one colour a line, follows the syntax the reader takes, but titles and names are comments and
 * are not read back.
 */
#include "formats/palette/AsmPalette.h"

#include "core/WholeNumber.h"
#include "formats/palette/PaletteBytes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

namespace formats::palette {

namespace {

using bytes::quotedPart;

// The carriage return counts as a blank, so lines ending in CR LF read the same as those ending in
// LF.
constexpr std::string_view kBlanks = " \t\r\f\v";
constexpr std::string_view kKeyword = "RGB";
constexpr unsigned kMostValue = 31;

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    // A text of blanks alone must leave here, because substr throws when it starts at npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string lineName(std::size_t number)
{
    return "line " + std::to_string(number);
}

// Calls each(number, line) for every line of a text, counted from 1, with
// its comment cut off and its blanks trimmed; each returns false to stop.
template <typename Each>
void forEachLine(std::span<const std::uint8_t> file, Each each)
{
    // The lines handed out are views into the file's own bytes, so whatever has to outlast the
    // file must be copied.
    std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // Blank lines are counted too, which keeps the numbers in step with a text editor. A line
    // break at the very end starts no further line.
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The comment is cut before trimming, so the blanks in front of the ";" go as well.
        // Without a ";" find gives npos and the whole line is kept.
        if (!each(number, trimmed(line.substr(0, line.find(';'))))) return;
    }
}

// The values after the keyword, when the line begins with it: "RGB" in
// either case, then a blank.
std::optional<std::string_view> valuesOf(std::string_view line)
{
    // The length is tested first because the comparison reads three characters. "rgb 1,2,3" and a
    // bare "RGB" pass, the latter with empty values; "RGBA 1" and "RGB1,2,3" do not, having no
    // blank after the keyword.
    if (line.size() < kKeyword.size() ||
        !std::equal(kKeyword.begin(), kKeyword.end(), line.begin(),
                    [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); }) ||
        (line.size() > kKeyword.size() && kBlanks.find(line[kKeyword.size()]) == std::string_view::npos)) {
        return std::nullopt;
    }
    return line.substr(kKeyword.size());
}

std::optional<int> fiveBitValue(std::string_view text)
{
    // Text that gives no number and a number above 31 both come back as nothing, and readAsm
    // reports them with one message.
    const std::optional<std::uint64_t> value = modCore::digitsValue(text, 10);
    if (!value || *value > kMostValue) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

PaletteRead readAsm(std::span<const std::uint8_t> file)
{
    PaletteRead read;
    // A refusal replaces the whole of read, dropping the colours of earlier lines, and returning
    // false keeps later lines from adding to it.
    forEachLine(file, [&read](std::size_t number, std::string_view line) {
        if (line.empty()) return true;
        const std::optional<std::string_view> values = valuesOf(line);
        if (!values) {
            read = bytes::refusal(lineName(number),
                                  quotedPart(line) + " is not an RGB line: a line holds \"RGB\" and red, green "
                                                     "and blue from 0 to 31, or only a comment after \";\"");
            return false;
        }
        // Without this check a bare "RGB" would reach the loop below and be reported as missing a
        // value next to a comma it does not have.
        if (trimmed(*values).empty()) {
            read = bytes::refusal(lineName(number), "an RGB line needs red, green and blue, each from 0 to 31");
            return false;
        }
        std::vector<int> channels;
        std::string_view rest = *values;
        // Takes one item for each turn and stops after the item with no comma behind it. In "1,2,"
        // the last item is empty, so a trailing comma is refused rather than ignored.
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = trimmed(rest.substr(0, comma));
            const std::optional<int> value = fiveBitValue(item);
            if (!value) {
                read = bytes::refusal(lineName(number), item.empty() ? "a value is missing next to a comma"
                                                                     : quotedPart(item) +
                                                                           " is not a value from 0 to 31");
                return false;
            }
            channels.push_back(*value);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        // There is at least one value by now. Six values make two colours; four are refused, and
        // none of the line's colours is added.
        if (channels.size() % 3 != 0) {
            read = bytes::refusal(lineName(number), "an RGB line holds red, green and blue for each colour, and " +
                                                        std::to_string(channels.size()) +
                                                        (channels.size() == 1 ? " value is" : " values are") +
                                                        " not whole colours");
            return false;
        }
        const std::size_t colours = channels.size() / 3;
        for (std::size_t i = 0; i < colours; ++i) {
            std::string origin = lineName(number);
            if (colours > 1) origin += ", colour " + std::to_string(i + 1);
            read.entries.push_back(
                {bytes::fiveBitColour(channels[3 * i], channels[3 * i + 1], channels[3 * i + 2]), std::move(origin)});
        }
        return true;
    });
    return read;
}

// A text whose first line that is not blank or only a comment is an RGB
// line, even when a later line is damaged: the reader then says which.
bool recognisesAsm(std::span<const std::uint8_t> file)
{
    // Stays false for a file that is empty or holds only blanks and comments.
    bool recognised = false;
    forEachLine(file, [&recognised](std::size_t, std::string_view line) {
        if (line.empty()) return true;
        // Only the keyword is tested, so a line such as "RGB 99" is still recognised and left for
        // readAsm to refuse.
        recognised = valuesOf(line).has_value();
        return false;
    });
    return recognised;
}

// A comment holds the rest of its line, so a line break in a title or name
// becomes a space.
std::string commentText(std::string_view text)
{
    std::string comment(text);
    // A CR LF pair becomes two spaces. Left in place, a line break would end the comment and the
    // rest would be read as a line of its own.
    std::replace_if(comment.begin(), comment.end(), [](char ch) { return ch == '\n' || ch == '\r'; }, ' ');
    return comment;
}

// Five-bit values, each 8-bit channel rounded to the nearest (c * 31 / 255),
// one colour a line with its name as a comment; the title heads the file.
std::vector<std::uint8_t> writeAsm(std::span<const Argb> colours, std::span<const std::string> names,
                                   std::string_view title)
{
    std::string text;
    if (!title.empty()) text += "; " + commentText(title) + "\n";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // With values of at most two digits a line takes 15 characters and the closing zero, so 32
        // bytes are ample.
        char line[32];
        // Values are padded to two digits so that the columns line up. A channel of 128 comes to
        // 15.56 and is written as 16.
        std::snprintf(line, sizeof line, "\tRGB %02d, %02d, %02d", bytes::fiveBits(redOf(colours[i])),
                      bytes::fiveBits(greenOf(colours[i])), bytes::fiveBits(blueOf(colours[i])));
        text += line;
        if (i < names.size() && !names[i].empty()) text += " ; " + commentText(names[i]);
        text += '\n';
    }
    return {text.begin(), text.end()};
}

}  // namespace

// extern gives the table external linkage, which a const at namespace scope does not have by
// default; the functions it names stay local to the unnamed namespace.
extern const PaletteFormat kAsmPalette{
    .name = "disassembly palette text",
    .formatName = "asm",
    .extensions = {".asm", ".inc", ".pal"},
    .example = "game.asm",
    .description = "lines \"RGB r, g, b\" of values from 0 to 31, or several colours on a line, \"RGB 31,31,31, "
                   "0,0,0\", and several palettes in a file; \";\" begins a comment; a .pal of RGB lines is one; "
                   "written, each channel is rounded to five bits.",
    .read = readAsm,
    .recognisedByContent = true,
    .recognises = recognisesAsm,
    .writes = true,
    .write = writeAsm,
    .channelBits = 5,
};

}  // namespace formats::palette
