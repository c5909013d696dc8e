#include "formats/palette/ActPalette.h"

#include "formats/palette/PaletteBytes.h"

#include <algorithm>

namespace formats::palette {

namespace {

using bytes::byteName;
using bytes::refusal;

constexpr std::size_t kTriples = 256;
constexpr std::size_t kColourBytes = kTriples * 3;  // 768
constexpr std::size_t kCountedBytes = kColourBytes + 4;  // 772
constexpr unsigned kNoTransparentIndex = 0xFFFF;

// The place where a file of the wrong size first goes wrong: its end when it
// is short of the colours, else the first byte past the largest size it
// could be.
std::size_t wrongSizePlace(std::size_t size)
{
    if (size < kColourBytes) return size;
    if (size < kCountedBytes) return kColourBytes;
    return kCountedBytes;
}

PaletteRead readAct(std::span<const std::uint8_t> file)
{
    if (file.size() != kColourBytes && file.size() != kCountedBytes) {
        return refusal(byteName(wrongSizePlace(file.size())),
                       "an ACT file is 768 or 772 bytes, not " + std::to_string(file.size()));
    }
    std::size_t count = kTriples;
    if (file.size() == kCountedBytes) {
        count = bytes::bigEndian16(file, kColourBytes);
        if (count == 0 || count > kTriples) {
            return refusal(byteName(kColourBytes),
                           "the colour count is " + std::to_string(count) + "; an ACT file holds 1 to 256 colours");
        }
        const unsigned transparent = bytes::bigEndian16(file, kColourBytes + 2);
        if (transparent != kNoTransparentIndex && transparent >= count) {
            return refusal(byteName(kColourBytes + 2),
                           "the transparent index is " + std::to_string(transparent) + ", past the " +
                               bytes::colourCount(count) + "; it is 0 to " + std::to_string(count - 1) +
                               ", or 65535 for none");
        }
    }
    PaletteRead read;
    read.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 3 * i;
        read.entries.push_back({argb(file[at], file[at + 1], file[at + 2]), byteName(at)});
    }
    return read;
}

// A file of one of the two sizes that is not text: colour tables hold zeros
// and other control bytes, so that a text list of 768 bytes is not taken
// for one.
bool recognisesAct(std::span<const std::uint8_t> file)
{
    if (file.size() != kColourBytes && file.size() != kCountedBytes) return false;
    const bool binary = std::any_of(file.begin(), file.end(), [](std::uint8_t byte) {
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
    });
    return binary && readAct(file).ok();
}

// Always the 772-byte form, so that the count says how many colours are
// meant; the rest of the 256 triples are black, and no index is transparent.
// A table holds 256 colours at most: any beyond are left out.
std::vector<std::uint8_t> writeAct(std::span<const Argb> colours, std::span<const std::string>, std::string_view)
{
    std::vector<std::uint8_t> file(kCountedBytes, 0);
    const std::size_t count = std::min(colours.size(), kTriples);
    for (std::size_t i = 0; i < count; ++i) {
        file[3 * i] = static_cast<std::uint8_t>(redOf(colours[i]));
        file[3 * i + 1] = static_cast<std::uint8_t>(greenOf(colours[i]));
        file[3 * i + 2] = static_cast<std::uint8_t>(blueOf(colours[i]));
    }
    bytes::putBigEndian16(&file[kColourBytes], static_cast<unsigned>(count));
    bytes::putBigEndian16(&file[kColourBytes + 2], kNoTransparentIndex);
    return file;
}

}  // namespace

extern const PaletteFormat kActPalette{
    .name = "Adobe Color Table",
    .formatName = "act",
    .extensions = {".act"},
    .example = "game.act",
    .description = "256 red, green and blue bytes (768 bytes), or those and a big-endian colour count and transparent "
                   "index (772 bytes); the count says how many colours are meant.",
    .read = readAct,
    .recognisedByContent = true,
    .recognises = recognisesAct,
    .writes = true,
    .write = writeAct,
    .mostColours = 256,
};

}  // namespace formats::palette
