/*
 * Reads, recognises and writes ACO swatch files, whose numbers are all big-endian. Reading walks
 * one or two blocks with readBlock, each starting where the one before ended, and accepts the file
 * only when the last block ends exactly at its last byte. Recognition is a quick look at the
 * version followed by that same full read, so the two cannot disagree. Writing produces both
 * blocks, with names converted from UTF-8 by utf16Of. The functions are reached from outside only
 * through the kAcoPalette table at the end.
 */
#include "formats/palette/AcoPalette.h"

#include "formats/palette/PaletteBytes.h"

#include <algorithm>
#include <optional>

namespace formats::palette {

namespace {

using bytes::byteName;
using bytes::refusal;

constexpr std::size_t kHeaderBytes = 4;   // version, colour count
constexpr std::size_t kColourBytes = 10;  // colour space, four channels
constexpr std::size_t kNameLengthBytes = 4;
constexpr unsigned kRgbSpace = 0;

// Only makes the refusal easier to read; an unlisted space gives an empty text, and the number
// alone is shown.
std::string spaceName(unsigned space)
{
    switch (space) {
    case 1: return " (HSB)";
    case 2: return " (CMYK)";
    case 7: return " (Lab)";
    case 8: return " (grayscale)";
    case 9: return " (wide CMYK)";
    default: return "";
    }
}

// A 16-bit channel as the nearest 8-bit one, v * 255 / 65535 rounded; a
// channel written as c * 257, as the format's makers write 8-bit colours,
// gives c.
int eightBits(unsigned channel)
{
    // Adding half the divisor before dividing rounds to the nearest: 128 gives 65407 / 65535 = 0,
    // while 129 gives 65662 / 65535 = 1. The largest channel makes 16744192, well inside 32 bits.
    return static_cast<int>((channel * 255u + 32767u) / 65535u);
}

struct Block {
    std::vector<Entry> entries;
    std::size_t end = 0;  // the byte after the block
};

// One block of a version from the byte at; a refusal when it is damaged or
// holds a colour that is not RGB.
std::optional<Block> readBlock(std::span<const std::uint8_t> file, std::size_t at, unsigned version,
                               PaletteRead& refused)
{
    // The caller has made sure that the four header bytes at this place are in the file.
    const std::size_t count = bytes::bigEndian16(file, at + 2);
    Block block;
    std::size_t place = at + kHeaderBytes;
    for (std::size_t k = 1; k <= count; ++k) {
        const std::string where = "entry " + std::to_string(k) + " at " + byteName(place);
        // place never passes the end of the file, so this subtraction cannot wrap round; the
        // checks below keep that true for the next entry.
        if (file.size() - place < kColourBytes) {
            refused = refusal(where, "the file ends at " + byteName(file.size()) +
                                         ", before the 10 bytes of this entry; the version " +
                                         std::to_string(version) + " block at " + byteName(at) + " announces " +
                                         bytes::colourCount(count));
            return std::nullopt;
        }
        const unsigned space = bytes::bigEndian16(file, place);
        if (space != kRgbSpace) {
            refused = refusal(where, "colour space " + std::to_string(space) + spaceName(space) +
                                         " is not RGB (space 0), the only one read");
            return std::nullopt;
        }
        // An RGB entry uses three of its four channels; the fourth is stepped over unread.
        const Argb colour = argb(eightBits(bytes::bigEndian16(file, place + 2)),
                                 eightBits(bytes::bigEndian16(file, place + 4)),
                                 eightBits(bytes::bigEndian16(file, place + 6)));
        std::size_t next = place + kColourBytes;
        // Only version 2 entries carry a name. It is measured and skipped, not kept, but its
        // length must be right for the next entry to be found.
        if (version == 2) {
            if (file.size() - next < kNameLengthBytes) {
                refused = refusal(where, "the file ends at " + byteName(file.size()) +
                                             ", inside the length of this entry's name");
                return std::nullopt;
            }
            const std::uint64_t units = std::uint64_t{bytes::bigEndian16(file, next)} << 16 |
                                        bytes::bigEndian16(file, next + 2);
            next += kNameLengthBytes;
            // The bytes left are halved, rather than the units doubled, so that a huge length
            // cannot overflow before it is refused. Five bytes left hold two units. Past this
            // check, twice the units fits in what remains.
            if ((file.size() - next) / 2 < units) {
                refused = refusal(where, "its name of " + std::to_string(units) +
                                             " UTF-16 units runs past the end of the file at " +
                                             byteName(file.size()));
                return std::nullopt;
            }
            next += static_cast<std::size_t>(2 * units);
        }
        // The place text built for refusals also becomes the entry's origin.
        block.entries.push_back({colour, where});
        place = next;
    }
    block.end = place;
    return block;
}

PaletteRead readAco(std::span<const std::uint8_t> file)
{
    if (file.size() < kHeaderBytes) {
        return refusal(byteName(file.size()), "the file ends before the version and colour count that begin an "
                                              "ACO file");
    }
    const unsigned firstVersion = bytes::bigEndian16(file, 0);
    if (firstVersion != 1 && firstVersion != 2) {
        return refusal(byteName(0), "the version is " + std::to_string(firstVersion) +
                                        "; an ACO file begins with a block of version 1 or 2");
    }
    PaletteRead read;
    // When readBlock returns nothing it has already put the refusal in read, so returning read
    // passes it on.
    std::optional<Block> first = readBlock(file, 0, firstVersion, read);
    if (!first) return read;
    std::vector<Entry> entries = std::move(first->entries);
    std::size_t end = first->end;
    // A version 1 block may end the file or be followed by one version 2 block. A file that begins
    // with version 2 gets no second block.
    if (firstVersion == 1 && end < file.size()) {
        if (file.size() - end < kHeaderBytes || bytes::bigEndian16(file, end) != 2) {
            return refusal(byteName(end), "the file goes on after the " + bytes::colourCount(entries.size()) +
                                              " of version 1, and not with the header of a version 2 block");
        }
        const std::size_t count = bytes::bigEndian16(file, end + 2);
        if (count != entries.size()) {
            return refusal(byteName(end), "the version 2 block holds " + bytes::colourCount(count) +
                                              ", the version 1 block " + bytes::colourCount(entries.size()) +
                                              "; both list the same colours");
        }
        std::optional<Block> second = readBlock(file, end, 2, read);
        if (!second) return read;
        // The version 2 entries replace the first ones, so the origins reported later point into
        // the second block. Only the counts have been compared.
        entries = std::move(second->entries);
        end = second->end;
    }
    // Bytes can be left over here only after a version 2 block, since anything following version 1
    // went through the branch above.
    if (end < file.size()) {
        return refusal(byteName(end), "the file goes on after the " + bytes::colourCount(entries.size()) +
                                          " of its version 2 block");
    }
    read.entries = std::move(entries);
    return read;
}

// Text never begins with a zero byte, so a version at the start and a file
// that reads whole tell an ACO file from the others.
bool recognisesAco(std::span<const std::uint8_t> file)
{
    // The size test must come first, as it guards the two bytes read after it. The version test
    // spares most other files the full read.
    return file.size() >= kHeaderBytes && file[0] == 0 && (file[1] == 1 || file[1] == 2) && readAco(file).ok();
}

// The UTF-16 units of a UTF-8 text; a byte that is not part of a well-formed
// character becomes U+FFFD.
std::vector<unsigned> utf16Of(std::string_view text)
{
    std::vector<unsigned> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned lead = byte(i);
        // The lead byte tells the length; 0 marks a byte that cannot begin a character, such as a
        // continuation byte.
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        unsigned code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length is checked against the end of the text before any following byte is read.
        bool wellFormed = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            wellFormed = (byte(i + k) & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9.
            code = code << 6 | (byte(i + k) & 0x3F);
        }
        constexpr unsigned kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        // A value below the shortest for its length is an overlong form, such as C0 80 for zero.
        // Surrogates and values past 0x10FFFF are not characters either.
        if (!wellFormed || code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            units.push_back(0xFFFD);
            // Moves on by one byte only, so that a good character right after a bad lead byte is
            // not lost. A cut-off E2 82 gives U+FFFD twice.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // A character past 0xFFFF takes a surrogate pair: U+1F600 leaves 0xF600, which splits
            // into D83D and DE00.
            units.push_back(0xD800 | (code - 0x10000) >> 10);
            units.push_back(0xDC00 | ((code - 0x10000) & 0x3FF));
        } else {
            units.push_back(code);
        }
        i += length;
    }
    return units;
}

// Both blocks, as the format's makers write them: version 1 for readers that
// know only it, then version 2 with each colour's name. Each 8-bit channel
// is written as c * 257, which reads back as c; a file holds 65535 colours
// at most, and any beyond are left out.
std::vector<std::uint8_t> writeAco(std::span<const Argb> colours, std::span<const std::string> names,
                                   std::string_view)
{
    const std::size_t count = std::min<std::size_t>(colours.size(), 0xFFFF);
    std::vector<std::uint8_t> file;
    const auto put16 = [&file](unsigned value) {
        file.push_back(static_cast<std::uint8_t>(value >> 8));
        file.push_back(static_cast<std::uint8_t>(value));
    };
    // Both blocks use the same count, which readAco insists on.
    for (const unsigned version : {1u, 2u}) {
        put16(version);
        put16(static_cast<unsigned>(count));
        for (std::size_t i = 0; i < count; ++i) {
            put16(kRgbSpace);
            put16(static_cast<unsigned>(redOf(colours[i])) * 257);
            put16(static_cast<unsigned>(greenOf(colours[i])) * 257);
            put16(static_cast<unsigned>(blueOf(colours[i])) * 257);
            // The unused fourth channel still has to be written to keep the entry at 10 bytes.
            put16(0);
            if (version == 2) {
                std::vector<unsigned> units = utf16Of(i < names.size() ? names[i] : std::string());
                // The closing zero is counted in the length: "Ab" is written as length 3, then
                // 0041, 0062, 0000. A colour without a name gets length 1 and the zero alone.
                units.push_back(0);
                // The length takes 32 bits, high half first, as readBlock puts it together.
                put16(static_cast<unsigned>(units.size() >> 16));
                put16(static_cast<unsigned>(units.size() & 0xFFFF));
                for (const unsigned unit : units) put16(unit);
            }
        }
    }
    return file;
}

}  // namespace

extern const PaletteFormat kAcoPalette{
    .name = "Adobe Color Swatch",
    .formatName = "aco",
    .extensions = {".aco"},
    .example = "game.aco",
    .description = "a version 1 block of colours and, when there is one, the version 2 block of the same colours with "
                   "their names; RGB colours only, each 16-bit channel rounded to 8 bits.",
    .read = readAco,
    .recognisedByContent = true,
    .recognises = recognisesAco,
    .writes = true,
    .write = writeAco,
};

}  // namespace formats::palette
