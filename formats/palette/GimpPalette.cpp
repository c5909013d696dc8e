/*
 * Reads and writes GIMP palettes as text, and offers both through one table row. Reading splits
 * the bytes into lines, insists on the header line, then turns each remaining line into a colour,
 * passes over it, or stops with a refusal, so a caller gets either the file's colours or none.
 * Writing lays out the same kind of file, with a name beside each colour.
 */
#include "formats/palette/GimpPalette.h"

#include "formats/palette/PaletteText.h"

#include <algorithm>
#include <cstdio>

namespace formats::palette {

namespace {

using namespace text;

constexpr std::string_view kHeader = "GIMP Palette";

bool recognisesGimp(std::span<const std::uint8_t> bytes)
{
    const std::vector<std::string_view> lines = linesOf(asText(bytes));
    return !lines.empty() && trimmed(lines[0]) == kHeader;
}

PaletteRead readGimp(std::span<const std::uint8_t> bytes)
{
    const std::vector<std::string_view> lines = linesOf(asText(bytes));
    PaletteRead read;
    if (lines.empty() || trimmed(lines[0]) != kHeader) {
        read.refusal = {lineName(1), "a GIMP palette begins with the line \"GIMP Palette\", not " +
                                         quotedPart(lines.empty() ? std::string_view() : trimmed(lines[0]))};
        return read;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = trimmed(lines[i]);
        // These lines are passed over wherever they stand, not only below the header, and the
        // number after Columns: is not compared with anything.
        if (line.empty() || line.starts_with('#') || line.starts_with("Name:") || line.starts_with("Columns:")) {
            continue;
        }
        std::string why;
        const std::optional<Argb> colour = decimalColour(wordsOf(line), why);
        if (!colour) {
            read.entries.clear();
            read.refusal = {lineName(i + 1), quotedPart(line) + " is not a colour line: " + why};
            return read;
        }
        read.entries.push_back({*colour, lineName(i + 1)});
    }
    // The number of colours is not checked here: a header alone gives no entries and no refusal.
    read.ending = endOfLines(lines.size());
    return read;
}

// A title or a name on one line: a line end in it would start a line that
// the reader takes for a colour.
std::string oneLine(std::string_view text)
{
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

std::vector<std::uint8_t> writeGimp(std::span<const Argb> colours, std::span<const std::string> names,
                                    std::string_view title)
{
    std::string file = "GIMP Palette\nName: " + oneLine(title) + "\nColumns: " + std::to_string(colours.size()) +
                       "\n#\n";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Three channels of three places, two spaces and a tab make 12 characters, 13 with the
        // closing zero, so 16 hold any channels from 0 to 255.
        char line[16];
        std::snprintf(line, sizeof line, "%3d %3d %3d\t", redOf(colours[i]), greenOf(colours[i]), blueOf(colours[i]));
        // names[i] is not bounds-checked, so names must have at least one entry per colour.
        file += line + oneLine(names[i]) + "\n";
    }
    return {file.begin(), file.end()};
}

}  // namespace

extern const PaletteFormat kGimpPalette{
    .name = "GIMP palette",
    .formatName = "gpl",
    .extensions = {".gpl"},
    .example = "game.gpl",
    .description = "\"GIMP Palette\", then lines of red, green and blue from 0 to 255 and an optional name; \"#\" "
                   "begins a comment.",
    .read = readGimp,
    .recognisedByContent = true,
    .recognises = recognisesGimp,
    .writes = true,
    .write = writeGimp,
};

}  // namespace formats::palette
