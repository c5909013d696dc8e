/*
 * Reads and writes JASC-PAL text, whose third line announces how many colours follow. The reader
 * takes the header, version and count in order, then exactly that many colour lines, and allows
 * nothing but blank lines after them. Any mismatch returns at once with a refusal that names the
 * line. The recogniser looks at the header line alone, and the table row at the end joins it to
 * the reader and writer.
 */
#include "formats/palette/JascPalette.h"

#include "core/WholeNumber.h"
#include "formats/palette/PaletteText.h"

namespace formats::palette {

namespace {

using namespace text;

constexpr std::string_view kHeader = "JASC-PAL";
constexpr std::string_view kVersion = "0100";

bool recognisesJasc(std::span<const std::uint8_t> bytes)
{
    const std::vector<std::string_view> lines = linesOf(asText(bytes));
    return !lines.empty() && trimmed(lines[0]) == kHeader;
}

PaletteRead refused(std::size_t lineNumber, std::string why)
{
    // A new result, so colours read before the bad line are not returned with the refusal.
    PaletteRead read;
    read.refusal = {lineName(lineNumber), std::move(why)};
    return read;
}

PaletteRead readJasc(std::span<const std::uint8_t> bytes)
{
    const std::vector<std::string_view> lines = linesOf(asText(bytes));
    // An index past the end gives an empty line, so the checks below need no test of the file's
    // length: a file of one line fails at the version, quoted as empty.
    const auto line = [&lines](std::size_t index) {
        return index < lines.size() ? trimmed(lines[index]) : std::string_view();
    };
    if (line(0) != kHeader) {
        return refused(1, "a JASC palette begins with the line \"JASC-PAL\", not " + quotedPart(line(0)));
    }
    if (line(1) != kVersion) {
        return refused(2, "a JASC palette's second line is its version \"0100\", not " + quotedPart(line(1)));
    }
    const std::optional<std::uint64_t> announced = modCore::digitsValue(line(2), 10);
    if (!announced) {
        return refused(3, "a JASC palette's third line is its number of colours, not " + quotedPart(line(2)));
    }
    if (*announced < 4) {
        return refused(3, "the palette has " + std::to_string(*announced) + (*announced == 1 ? " colour" : " colours") +
                              "; a palette needs four");
    }
    PaletteRead read;
    std::size_t i = 3;
    // The count only bounds the loop and reserves no memory, so a huge number in a short file
    // costs nothing: the lines run out first.
    for (; i < lines.size() && read.entries.size() < *announced; ++i) {
        std::string why;
        const std::optional<Argb> colour = decimalColour(wordsOf(line(i)), why);
        // The words are counted as well, since a line such as "255 0 0 red" must not pass here as
        // it does in a GIMP palette. A blank line among the colours has no words and is refused
        // too.
        if (!colour || wordsOf(line(i)).size() != 3) {
            return refused(i + 1, quotedPart(line(i)) + " is not a colour line: " +
                                      (colour ? "a colour line holds red, green and blue and nothing else" : why));
        }
        read.entries.push_back({*colour, lineName(i + 1)});
    }
    if (read.entries.size() < *announced) {
        return refused(lines.size(), "the file ends after " + std::to_string(read.entries.size()) + " of the " +
                                         std::to_string(*announced) + " colours that line 3 announces");
    }
    for (; i < lines.size(); ++i) {
        if (!line(i).empty()) {
            return refused(i + 1, "the file goes on after the " + std::to_string(*announced) +
                                      " colours that line 3 announces");
        }
    }
    // At least four colours are announced and all of them read, so a read
    // never falls short and needs no ending to name.
    return read;
}

// The count, then the colours and nothing after them: a reader takes a
// line past the count for damage. Lines end as Windows writes them, as the
// files of the format's home do; the names and title have no place in it.
std::vector<std::uint8_t> writeJasc(std::span<const Argb> colours, std::span<const std::string>, std::string_view)
{
    std::string file = std::string(kHeader) + "\r\n" + std::string(kVersion) + "\r\n" + std::to_string(colours.size()) +
                       "\r\n";
    for (const Argb colour : colours) {
        file += std::to_string(redOf(colour)) + " " + std::to_string(greenOf(colour)) + " " +
                std::to_string(blueOf(colour)) + "\r\n";
    }
    return {file.begin(), file.end()};
}

}  // namespace

extern const PaletteFormat kJascPalette{
    .name = "JASC-PAL file",
    .formatName = "pal",
    .extensions = {".pal"},
    .example = "game.pal",
    .description = "\"JASC-PAL\", \"0100\", the number of colours, then that many lines of red, green and blue.",
    .read = readJasc,
    .recognisedByContent = true,
    .recognises = recognisesJasc,
    .writes = true,
    .write = writeJasc,
};

}  // namespace formats::palette
