/*
 * Turns a palette source into four colours, each with a note of where it came from, or into a
 * problem sentence. readPaletteSource chooses the route from the text: the ROM prefix first, then
 * a leading "#", then a format name before a file name, and last a plain path. Files and inline
 * colours end in fourColoursOf, while the ROM route decodes its bytes itself. Failures travel in
 * problem, so a caller looks there before it uses the colours. duplicateProblem is a separate
 * step, for palettes that are to read images.
 */
#include "exchange/PaletteSource.h"

#include "core/Quoted.h"
#include "core/WholeNumber.h"
#include "files/WholeFile.h"
#include "formats/palette/ColourListPalette.h"
#include "formats/palette/PaletteFormats.h"
#include "rom/RomImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace exchange {

namespace {

using modCore::quoted;

// A palette of 256 colours is a few kilobytes; anything near this is no
// palette file.
constexpr std::size_t kMostPaletteBytes = 1024 * 1024;

// The first four colours of a format's read as the commands take them, with
// where each came from; or the refusal, with the source's name before it.
SourcePalette fourColoursOf(const formats::palette::PaletteRead& colours, const std::string& name)
{
    SourcePalette read;
    read.name = name;
    if (!colours.ok()) {
        read.problem = name + ", " + colours.refusal.text() + ".";
        return read;
    }
    const std::size_t count = colours.entries.size();
    // Entries past the fourth are ignored. With three entries, slots 0 to 2 are filled and the
    // problem below is set as well, so filled colours alone do not mean success.
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 4); ++i) {
        read.colours[i] = colours.entries[i].colour;
        read.origins[i] = colours.entries[i].origin;
    }
    if (count < 4) {
        const std::string found = count == 0   ? "no colour"
                                  : count == 1 ? "only 1 colour"
                                               : "only " + std::to_string(count) + " colours";
        read.problem = name + " " + (colours.ending.empty() ? std::string("holds") : colours.ending) + " " + found +
                       "; a palette needs four.";
    }
    return read;
}

}  // namespace

SourcePalette paletteFromFile(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    const formats::palette::PaletteFormat& format = formats::palette::paletteFormatFor(fileName, bytes);
    return fourColoursOf(format.read(bytes), quoted(fileName));
}

SourcePalette paletteFromText(std::string_view text, const std::string& fileName)
{
    return paletteFromFile(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), fileName);
}

std::optional<std::int64_t> offsetFromText(std::string_view text)
{
    const std::optional<std::uint64_t> value = modCore::wholeNumberValue(text);
    // Compared while still unsigned: 9223372036854775808, one more than kLastOffset, is turned
    // away here, where the cast below would make it negative.
    if (!value || *value > static_cast<std::uint64_t>(kLastOffset)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*value);
}

SourcePalette paletteFromRom(const std::string& romPath, std::int64_t offset)
{
    SourcePalette read;
    read.name = "the palette at byte " + std::to_string(offset) + " of " + quoted(romPath);
    std::array<std::uint8_t, kRomPaletteBytes> bytes{};
    const files::FileResult result = rom::readRomBytes(romPath, offset, bytes);
    if (!result) {
        read.problem = files::describe(result);
        return read;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        read.colours[i] = formats::gameBoyColour(bytes[2 * i], bytes[2 * i + 1]);
        // The low byte comes first: bytes 0x34 0x12 give the word 0x1234.
        read.romWords[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // Colour i starts 2 * i bytes in, so for a palette at byte 16 the origins are bytes 16,
        // 18, 20 and 22.
        const std::int64_t first = offset + static_cast<std::int64_t>(2 * i);
        read.origins[i] = "byte " + std::to_string(first);
    }
    return read;
}

std::string romOffsetProblem(std::string_view source)
{
    if (!source.starts_with(kRomPrefix)) {
        return {};
    }
    const std::string_view offsetText = source.substr(kRomPrefix.size());
    if (offsetFromText(offsetText)) {
        return {};
    }
    // The sentence has no full stop, so a caller that shows it alone adds one, as
    // readPaletteSource does.
    return "--palette " + quoted(source) + ": the offset after \"rom:\" must be a byte offset from 0 to " +
           std::to_string(kLastOffset) + ", not " + quoted(offsetText);
}

SourcePalette readPaletteSource(const std::string& source, const std::string& romPath)
{
    if (source.starts_with(kRomPrefix)) {
        const std::optional<std::int64_t> offset = offsetFromText(std::string_view(source).substr(kRomPrefix.size()));
        if (!offset) {
            SourcePalette read;
            read.problem = romOffsetProblem(source) + ".";
            return read;
        }
        SourcePalette read = paletteFromRom(romPath, *offset);
        if (!read.problem.empty()) {
            read.problem = "--palette " + quoted(source) + ": " + read.problem;
        }
        return read;
    }
    if (source.starts_with('#')) {
        return fourColoursOf(formats::palette::readColourItems(source), "--palette " + quoted(source));
    }
    // Reached only by a source with neither the ROM prefix nor a leading "#", so a file whose name
    // starts that way needs a format name before it.
    const std::optional<formats::palette::NamedPaletteFile> named = formats::palette::namedPaletteFile(source);
    const std::string path = named ? std::string(named->fileName) : source;
    files::Bytes bytes;
    // The callback never stops the reading early, since the format may have to be found from the
    // content; only the size limit bounds it.
    const files::FileResult result =
        files::readWholeFile(path, kMostPaletteBytes, bytes, [](std::span<const std::uint8_t>) { return true; });
    if (!result) {
        SourcePalette read;
        read.problem = files::describe(result);
        return read;
    }
    // The named format reads the bytes without paletteFormatFor being asked, and the message says
    // which format was used, as the file's name may suggest another.
    if (named) {
        return fourColoursOf(named->format->read(bytes), quoted(path) + " read as " + std::string(named->format->name));
    }
    return paletteFromFile(bytes, source);
}

std::string paletteSpelling(const formats::palette::PaletteFormat& format, const std::string& path,
                            std::span<const std::uint8_t> bytes)
{
    // These tests mirror the routes of readPaletteSource and must change with them. A file "#dump"
    // would be taken for inline colours, so it is spelled with the format's name in front. Formats
    // are compared by address, so format has to be the very object paletteFormatFor returns, not a
    // copy.
    const bool readAsIs = !path.starts_with('#') && !path.starts_with(kRomPrefix) &&
                          !formats::palette::namedPaletteFile(path) &&
                          &formats::palette::paletteFormatFor(path, bytes) == &format;
    return readAsIs ? path : std::string(format.formatName) + ":" + path;
}

// Meant for a palette whose problem is empty, since slots that were never filled can hold equal
// colours and be reported as duplicates.
std::string duplicateProblem(const SourcePalette& palette)
{
    for (std::size_t first = 0; first < 4; ++first) {
        // Starting one past first compares each pair once and no colour with itself. Only the
        // first match is reported: if colours 0 and 2 are equal and so are 1 and 3, the message
        // names 0 and 2.
        for (std::size_t second = first + 1; second < 4; ++second) {
            if (palette.colours[first] == palette.colours[second]) {
                return palette.name + ": colour " + std::to_string(first) + " (" + palette.origins[first] +
                       ") and colour " + std::to_string(second) + " (" + palette.origins[second] + ") are both " +
                       hexColour(palette.colours[first]) +
                       "; reading an image needs four different colours, since pixels of one colour could not be "
                       "told apart.";
            }
        }
    }
    return {};
}

}  // namespace exchange
