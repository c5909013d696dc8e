// Feeds animations made from arbitrary bytes to the GIF and the animated PNG
// writers, and decodes what they wrote apart from them: the GIF with
// giflib, the animated PNG chunk by chunk here (each CRC-32 checked with
// zlib), each frame's image data put into a PNG of its own and decoded by
// libpng (PlainPng.h). What a viewer shows, each frame drawn over what the
// ones before left as its place, transparency, blending and disposal say,
// must be the frames given: the size, the palette (a GIF's padded with black
// to a power of two), each pixel's index, each frame's delay as the format
// keeps it, the transparent index, and looping forever, each frame in the
// place the animation's order shows it (each once, in turn, without an
// order), a frame equal to the one before it stored once with both delays
// while the format's delay holds their sum. An animation the formats cannot
// hold (an index past the palette, a transparent index outside it, more than
// 256 colours, a delay out of the format's range, a step of the order that
// names no frame) is refused, and nothing else.
//
// The bytes: width, height, frames, palette length and the transparent
// index, the length of the order, then a delay of two bytes a frame, then
// three bytes a palette entry, then one byte a pixel, then one byte a step
// of the order, taken again from the start of those when they run out.

#include "formats/image/ApngAnimation.h"
#include "formats/image/GifAnimation.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/PlainPng.h"

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using formats::image::Animation;
using formats::Argb;

struct Memory {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int readGif(GifFileType* gif, GifByteType* out, int length)
{
    auto* memory = static_cast<Memory*>(gif->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(length), memory->bytes.size() - memory->at);
    std::memcpy(out, memory->bytes.data() + memory->at, count);
    memory->at += count;
    return static_cast<int>(count);
}

// The delays as each format keeps them: a GIF in hundredths, the nearest
// with a half rounding up; an animated PNG as thousandths up to 65,535 ms,
// past that as hundredths rounded the same way.
int gifHundredths(int ms) { return (ms + 5) / 10; }

// The frames in the order they are shown.
using Shown = std::vector<const formats::image::AnimationFrame*>;

// The frames a file stores: those shown, each with its delay in the format's
// units, a frame whose pixels are those of the one before added to it while
// the sum stays at most most.
struct Stored {
    const formats::image::Image* image;
    int delay;
};
std::vector<Stored> storedFrames(const Shown& shown, int (*units)(int), int most)
{
    std::vector<Stored> stored;
    for (const formats::image::AnimationFrame* frame : shown) {
        const int delay = units(frame->delayMs);
        if (!stored.empty() && stored.back().image->indices == frame->image.indices &&
            stored.back().delay + delay <= most) {
            stored.back().delay += delay;
        } else {
            stored.push_back({&frame->image, delay});
        }
    }
    return stored;
}

int exactMs(int ms) { return ms; }

void checkGif(const Animation& animation, const Shown& shown, std::span<const std::uint8_t> bytes, std::string_view input)
{
    Memory memory{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&memory, readGif, &error);
    fuzzCheck(gif != nullptr, "giflib opens the GIF written", input);
    fuzzCheck(DGifSlurp(gif) == GIF_OK, "giflib reads the whole GIF written", input);
    const formats::image::Image& first = animation.frames.front().image;
    fuzzCheck(gif->SWidth == first.width && gif->SHeight == first.height, "the GIF's screen is the frames' size", input);
    const ColorMapObject* map = gif->SColorMap;
    fuzzCheck(map != nullptr, "the GIF has one global colour table", input);
    std::size_t tableSize = 2;
    while (tableSize < first.palette.size()) tableSize *= 2;
    fuzzCheck(static_cast<std::size_t>(map->ColorCount) == tableSize,
              "the colour table is the smallest power of two from 2 that holds the palette", input);
    for (std::size_t i = 0; i < tableSize; ++i) {
        const GifColorType c = map->Colors[i];
        const Argb expected = i < first.palette.size() ? first.palette[i] & 0xFFFFFFu : 0;
        fuzzCheck(formats::argb(c.Red, c.Green, c.Blue) == (expected | 0xFF000000u),
                  "the colour table is the palette, then black", input);
    }
    const std::vector<Stored> stored = storedFrames(shown, gifHundredths, 65535);
    fuzzCheck(gif->ImageCount == static_cast<int>(stored.size()), "the GIF holds every frame stored", input);

    bool loops = false;
    for (int b = 0; b + 1 < gif->SavedImages[0].ExtensionBlockCount; ++b) {
        const ExtensionBlock& block = gif->SavedImages[0].ExtensionBlocks[b];
        const ExtensionBlock& next = gif->SavedImages[0].ExtensionBlocks[b + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.Function == CONTINUE_EXT_FUNC_CODE &&
            next.ByteCount == 3 && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0) {
            loops = true;
        }
    }
    fuzzCheck(loops, "the GIF loops forever (NETSCAPE2.0, count 0) before its first frame", input);

    // Twice through, as a looping viewer shows it: the canvas starts clear
    // (-1), a frame's transparent pixels leave it as it is, and a frame that
    // restores the background clears its rectangle once shown.
    const int t = animation.transparentIndex.value_or(-1);
    std::vector<int> canvas(first.indices.size(), -1);
    for (std::size_t step = 0; step < 2 * stored.size(); ++step) {
        const std::size_t f = step % stored.size();
        const SavedImage& saved = gif->SavedImages[f];
        const GifImageDesc& place = saved.ImageDesc;
        fuzzCheck(place.Left >= 0 && place.Top >= 0 && place.Width >= 1 && place.Height >= 1 &&
                      place.Left + place.Width <= first.width && place.Top + place.Height <= first.height &&
                      !place.Interlace && place.ColorMap == nullptr,
                  "each GIF frame lies in the canvas, not interlaced, in the global colours", input);
        fuzzCheck(f > 0 || (place.Width == first.width && place.Height == first.height),
                  "the first GIF frame is whole", input);
        GraphicsControlBlock control{};
        fuzzCheck(DGifSavedExtensionToGCB(gif, static_cast<int>(f), &control) == GIF_OK,
                  "each GIF frame has its graphics control", input);
        fuzzCheck(control.DelayTime == stored[f].delay,
                  "each GIF frame's delay is its milliseconds in hundredths, a half rounding up, those of equal "
                  "frames after it added", input);
        fuzzCheck(!animation.transparentIndex || control.TransparentColor == t,
                  "the GIF's transparent index is the animation's, in every frame", input);
        fuzzCheck(control.DisposalMode == DISPOSE_DO_NOT || (animation.transparentIndex && control.DisposalMode == DISPOSE_BACKGROUND),
                  "a GIF frame is left in place, or cleared with a transparent index", input);
        for (int y = 0; y < place.Height; ++y) {
            for (int x = 0; x < place.Width; ++x) {
                const int value = saved.RasterBits[y * place.Width + x];
                if (value != control.TransparentColor) {
                    canvas[static_cast<std::size_t>((place.Top + y) * first.width + place.Left + x)] = value == t ? -1 : value;
                }
            }
        }
        bool same = true;
        for (std::size_t p = 0; p < canvas.size(); ++p) {
            const int expected = stored[f].image->indices[p];
            same = same && canvas[p] == (expected == t ? -1 : expected);
        }
        fuzzCheck(same, "each GIF frame as shown is the frame's indices, its transparent ones seen through", input);
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = 0; y < place.Height; ++y) {
                for (int x = 0; x < place.Width; ++x) {
                    canvas[static_cast<std::size_t>((place.Top + y) * first.width + place.Left + x)] = -1;
                }
            }
        }
    }
    DGifCloseFile(gif, &error);
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

std::uint32_t be32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const std::string& type, std::span<const std::uint8_t> data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

void checkApng(const Animation& animation, const Shown& shown, std::span<const std::uint8_t> bytes, std::string_view input)
{
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fuzzCheck(bytes.size() >= 8 && std::equal(kSignature, kSignature + 8, bytes.begin()),
              "an animated PNG begins with the PNG signature", input);
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at < bytes.size();) {
        fuzzCheck(bytes.size() - at >= 12, "the animated PNG is whole chunks", input);
        const std::uint32_t length = be32(&bytes[at]);
        fuzzCheck(bytes.size() - at - 12 >= length, "no chunk runs past the file", input);
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &bytes[at + 4], length + 4));
        fuzzCheck(crc == be32(&bytes[at + 8 + length]), "every chunk's CRC-32 is right", input);
        chunks.push_back({std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                          std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length))});
        at += 12 + length;
    }
    fuzzCheck(!chunks.empty() && chunks.front().type == "IHDR" && chunks.back().type == "IEND",
              "IHDR comes first and IEND last", input);
    const formats::image::Image& first = animation.frames.front().image;
    const std::vector<std::uint8_t>& ihdr = chunks.front().data;
    int depth = 1;
    while (depth < 8 && (std::size_t{1} << depth) < first.palette.size()) depth *= 2;
    fuzzCheck(ihdr.size() == 13 && be32(&ihdr[0]) == static_cast<std::uint32_t>(first.width) &&
                  be32(&ihdr[4]) == static_cast<std::uint32_t>(first.height) && ihdr[8] == depth && ihdr[9] == 3 &&
                  ihdr[12] == 0,
              "the header is a palette image of the frames' size at the least depth that holds the palette, not "
              "interlaced", input);

    // Every chunk before the first frame's data, and each frame's control
    // and data.
    std::vector<std::uint8_t> plte;
    std::optional<std::vector<std::uint8_t>> trns;
    std::optional<std::vector<std::uint8_t>> actl;
    std::vector<std::vector<std::uint8_t>> controls;
    std::vector<std::vector<std::uint8_t>> frameData;
    std::uint32_t sequence = 0;
    for (std::size_t c = 1; c + 1 < chunks.size(); ++c) {
        const Chunk& chunk = chunks[c];
        if (chunk.type == "PLTE") {
            fuzzCheck(controls.empty(), "the palette comes before the frames", input);
            plte = chunk.data;
        } else if (chunk.type == "tRNS") {
            fuzzCheck(controls.empty(), "the transparency comes before the frames", input);
            trns = chunk.data;
        } else if (chunk.type == "acTL") {
            fuzzCheck(controls.empty() && chunk.data.size() == 8, "one animation control before the frames", input);
            actl = chunk.data;
        } else if (chunk.type == "fcTL") {
            fuzzCheck(chunk.data.size() == 26 && be32(chunk.data.data()) == sequence++,
                      "a frame control holds the next sequence number", input);
            controls.push_back(chunk.data);
            frameData.emplace_back();
        } else if (chunk.type == "IDAT" || chunk.type == "fdAT") {
            fuzzCheck(!controls.empty(), "each frame's data follows its frame control", input);
            fuzzCheck((chunk.type == "IDAT") == (controls.size() == 1),
                      "the first frame is the image's own data, the others frame data", input);
            std::size_t skip = 0;
            if (chunk.type == "fdAT") {
                fuzzCheck(chunk.data.size() >= 4 && be32(chunk.data.data()) == sequence++,
                          "frame data holds the next sequence number", input);
                skip = 4;
            }
            frameData.back().insert(frameData.back().end(), chunk.data.begin() + static_cast<std::ptrdiff_t>(skip),
                                    chunk.data.end());
        } else {
            fuzzCheck(false, "an animated PNG holds only the chunks of its frames", input);
        }
    }
    fuzzCheck(plte.size() == 3 * first.palette.size(), "the palette has the animation's entries", input);
    for (std::size_t i = 0; i < first.palette.size(); ++i) {
        fuzzCheck(formats::argb(plte[3 * i], plte[3 * i + 1], plte[3 * i + 2]) == (first.palette[i] | 0xFF000000u),
                  "the palette is the animation's colours", input);
    }
    if (animation.transparentIndex) {
        const auto t = static_cast<std::size_t>(*animation.transparentIndex);
        std::vector<std::uint8_t> alphas(t + 1, 255);
        alphas[t] = 0;
        fuzzCheck(trns == alphas, "the transparency makes the transparent index alone fully transparent", input);
    } else {
        fuzzCheck(!trns, "without a transparent index there is no transparency", input);
    }
    const std::vector<Stored> stored = storedFrames(shown, exactMs, 65535);
    fuzzCheck(actl && be32(actl->data()) == stored.size() && be32(actl->data() + 4) == 0,
              "the animation control counts the frames stored and loops forever", input);
    fuzzCheck(controls.size() == stored.size(), "every frame stored has its control and data", input);

    // Each frame drawn at its place: replacing what was there, or over it,
    // its transparent pixels leaving it as it was.
    std::vector<std::uint8_t> canvas(first.indices.size(), 0);
    for (std::size_t f = 0; f < stored.size(); ++f) {
        const std::vector<std::uint8_t>& control = controls[f];
        const int ms = stored[f].delay;
        const unsigned numerator = static_cast<unsigned>(control[20]) << 8 | control[21];
        const unsigned denominator = static_cast<unsigned>(control[22]) << 8 | control[23];
        const bool thousandths = ms <= 65535;
        fuzzCheck(numerator == static_cast<unsigned>(thousandths ? ms : gifHundredths(ms)) &&
                      denominator == (thousandths ? 1000u : 100u),
                  "each frame's delay is its thousandths of a second, or past 65,535 ms its hundredths, those of "
                  "equal frames after it added", input);
        const std::uint32_t w = be32(&control[4]), h = be32(&control[8]), left = be32(&control[12]), top = be32(&control[16]);
        fuzzCheck(w >= 1 && h >= 1 && left + w <= static_cast<std::uint32_t>(first.width) &&
                      top + h <= static_cast<std::uint32_t>(first.height) && control[24] == 0 &&
                      (control[25] == 0 || (control[25] == 1 && animation.transparentIndex)),
                  "each frame lies in the image, leaves the canvas as it is, and replaces what was there or, with "
                  "a transparent index, is drawn over it", input);
        fuzzCheck(f > 0 || (w == static_cast<std::uint32_t>(first.width) && h == static_cast<std::uint32_t>(first.height) &&
                            control[25] == 0),
                  "the first frame is the whole image", input);

        // The frame as a PNG of its own, decoded by libpng.
        std::vector<std::uint8_t> frameHeader = ihdr;
        for (int i = 0; i < 4; ++i) {
            frameHeader[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
            frameHeader[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
        }
        std::vector<std::uint8_t> png(kSignature, kSignature + 8);
        putChunk(png, "IHDR", frameHeader);
        putChunk(png, "PLTE", plte);
        if (trns) putChunk(png, "tRNS", *trns);
        putChunk(png, "IDAT", frameData[f]);
        putChunk(png, "IEND", {});
        const plainPng::Decoded decoded = plainPng::decode(png, 1u << 16);
        fuzzCheck(decoded.ok, "each frame's data decodes", input);
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t value = decoded.indices[y * w + x];
                if (control[25] == 0 || static_cast<int>(value) != *animation.transparentIndex) {
                    canvas[(top + y) * static_cast<std::uint32_t>(first.width) + left + x] = value;
                }
            }
        }
        fuzzCheck(canvas == stored[f].image->indices, "each frame as shown is the frame's indices", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size < 7) return 0;
    const int width = 1 + data[0] % 40;
    const int height = 1 + data[1] % 40;
    const std::size_t frames = 1 + data[2] % 6;
    // Now and then one more entry than a GIF or a PNG palette holds.
    const std::size_t paletteLength = data[3] == 255 ? 257 : 1 + data[3] % 20;
    Animation animation;
    if (data[4] >= 128) animation.transparentIndex = data[4] % 32;

    const std::size_t steps = data[5] % 13;
    std::size_t at = 6;
    const auto next = [&]() { const std::uint8_t byte = data[at]; at = at + 1 < size ? at + 1 : 6; return byte; };
    std::vector<int> delays;
    for (std::size_t f = 0; f < frames; ++f) {
        // Mostly within both formats' ranges; 0 and past 655,350 ms sometimes.
        const unsigned value = static_cast<unsigned>(next()) << 8 | next();
        delays.push_back(value == 0 ? 0 : value < 0xFF00 ? static_cast<int>(value) * 10 / 3 : 655341 + static_cast<int>(value & 0xFF));
    }
    std::vector<Argb> palette;
    for (std::size_t i = 0; i < paletteLength; ++i) {
        const std::uint8_t r = next();
        const std::uint8_t g = next();
        palette.push_back(formats::argb(r, g, next()));
    }
    bool beyond = false;
    for (std::size_t f = 0; f < frames; ++f) {
        formats::image::Image image;
        image.width = width;
        image.height = height;
        image.indexed = true;
        image.palette = palette;
        for (int p = 0; p < width * height; ++p) {
            // An index past the palette now and then, where a byte can hold one.
            const int index = next() % static_cast<int>(std::min<std::size_t>(paletteLength + 1, 256));
            beyond = beyond || index >= static_cast<int>(paletteLength);
            image.indices.push_back(static_cast<std::uint8_t>(index));
        }
        animation.frames.push_back({image, delays[f]});
    }
    // Now and then a step that names no frame.
    bool noFrame = false;
    for (std::size_t s = 0; s < steps; ++s) {
        animation.order.push_back(next() % (frames + 1));
        noFrame = noFrame || animation.order.back() >= frames;
    }
    Shown shown;
    for (std::size_t s = 0; s < (steps == 0 ? frames : steps) && !noFrame; ++s) {
        shown.push_back(&animation.frames[steps == 0 ? s : animation.order[s]]);
    }

    const bool storable = !beyond && !noFrame && paletteLength <= 256 &&
                          (!animation.transparentIndex ||
                           static_cast<std::size_t>(*animation.transparentIndex) < paletteLength);
    const auto delaysWithin = [&](int least) {
        return std::all_of(delays.begin(), delays.end(), [least](int ms) { return ms >= least && ms <= 655350; });
    };

    const formats::image::EncodedAnimation gif = formats::image::encodeGif(animation);
    if (storable && delaysWithin(10)) {
        fuzzCheck(gif.ok(), "an animation a GIF can hold is written", input);
        checkGif(animation, shown, gif.bytes, input);
    } else {
        fuzzCheck(!gif.ok() && gif.bytes.empty(), "an animation a GIF cannot hold is refused", input);
        fuzzCheckShown(gif.refusal.text(), "a GIF's refusal is shown escaped", input);
    }
    const formats::image::EncodedAnimation apng = formats::image::encodeApng(animation);
    if (storable && delaysWithin(1)) {
        fuzzCheck(apng.ok(), "an animation an animated PNG can hold is written", input);
        checkApng(animation, shown, apng.bytes, input);
    } else {
        fuzzCheck(!apng.ok() && apng.bytes.empty(), "an animation an animated PNG cannot hold is refused", input);
        fuzzCheckShown(apng.refusal.text(), "an animated PNG's refusal is shown escaped", input);
    }
    return 0;
}
