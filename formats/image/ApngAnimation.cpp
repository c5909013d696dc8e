#include "formats/image/ApngAnimation.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <string_view>
#include <vector>

namespace formats::image {

namespace {

constexpr int kMaxPngColours = 256;
// The largest numerator that fits the 16 bits putHalf writes.
constexpr int kMaxExactMs = 65535;

using Bytes = std::vector<std::uint8_t>;

// Delays fold in milliseconds, which a frame keeps exactly up to kMaxExactMs.
int exactMs(int ms)
{
    return ms;
}

// Most significant byte first, as PNG stores its numbers: 258 becomes 0, 0, 1, 2.
void putWord(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Keeps the low 16 bits only, so callers must pass 0 to 65535; apngDelay stays within that for an
// accepted delay.
void putHalf(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// One chunk: its length, its type, the data, and the CRC of type and data.
void putChunk(Bytes& out, std::string_view type, const Bytes& data)
{
    putWord(out, static_cast<std::uint32_t>(data.size()));
    // The CRC leaves out the length, so it starts here, after the four length bytes.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32_z(crc32_z(0, nullptr, 0), out.data() + typeAt, out.size() - typeAt);
    putWord(out, static_cast<std::uint32_t>(crc));
}

// The rows of the rectangle of pixels (one byte each, row by row), each
// after filter type 0 (none) and packed at depth bits a pixel, deflated; or
// why not, and then out holds nothing to use.
std::string compressedRows(const std::vector<std::uint8_t>& pixels, const CanvasRect& rect, int depth,
                           std::size_t frame, Bytes& out)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(depth) + 7) / 8;
    Bytes raw(static_cast<std::size_t>(rect.height) * (rowBytes + 1), 0);
    const int perByte = 8 / depth;
    for (int y = 0; y < rect.height; ++y) {
        std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (rowBytes + 1) + 1;
        const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width);
        for (int x = 0; x < rect.width; ++x) {
            const int shift = 8 - depth * (x % perByte + 1);
            row[x / perByte] = static_cast<std::uint8_t>(row[x / perByte] | from[x] << shift);
        }
    }
    uLongf size = compressBound(raw.size());
    out.resize(size);
    const int status = compress2(out.data(), &size, raw.data(), raw.size(), Z_BEST_COMPRESSION);
    if (status != Z_OK) {
        return "zlib failed to compress frame " + std::to_string(frame) + ": " + zError(status);
    }
    out.resize(size);
    // A chunk's length is at most 2^31 - 1.
    if (out.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 4) {
        return "frame " + std::to_string(frame) + " compresses to more than one PNG chunk holds";
    }
    return {};
}

// The frame control chunk: the rectangle the frame covers, its delay, the
// canvas left as it is afterwards, and whether the frame replaces what was
// there, its transparent pixels as well (APNG_BLEND_OP_SOURCE), or is drawn
// over it (APNG_BLEND_OP_OVER).
Bytes frameControl(std::uint32_t sequence, const CanvasRect& rect, int delayMs, bool over)
{
    const ApngDelay delay = apngDelay(delayMs);
    Bytes data;
    putWord(data, sequence);
    putWord(data, static_cast<std::uint32_t>(rect.width));
    putWord(data, static_cast<std::uint32_t>(rect.height));
    putWord(data, static_cast<std::uint32_t>(rect.x));
    putWord(data, static_cast<std::uint32_t>(rect.y));
    putHalf(data, delay.numerator);
    putHalf(data, delay.denominator);
    data.push_back(0);  // APNG_DISPOSE_OP_NONE
    data.push_back(over ? 1 : 0);
    return data;
}

// The least bit depth (1, 2, 4 or 8) that holds every index of a palette of
// this many entries.
int leastDepth(std::size_t entries)
{
    int depth = 1;
    while (depth < 8 && (std::size_t{1} << depth) < entries) {
        depth *= 2;
    }
    return depth;
}

// A stored frame as its chunks hold it: the rectangle, how it is drawn, and
// its rows deflated.
struct FrameData {
    CanvasRect rect;
    bool over = false;
    Bytes compressed;
};

// The frame k of stored, after the first: the rectangle in which it differs
// from the frame before, since every frame leaves the canvas as it is. With
// the animation's transparent index, the pixels inside it that stay may be
// written as that index and the frame drawn over the canvas, where that
// deflates smaller and no changed pixel becomes transparent.
std::string changeData(const Animation& animation, const std::vector<StoredFrame>& stored, std::size_t k, int depth,
                       FrameData& data)
{
    const Image& image = animation.frames[stored[k].place].image;
    const std::vector<std::uint8_t>& frame = image.indices;
    const std::vector<std::uint8_t>& before = animation.frames[stored[k - 1].place].image.indices;
    const int width = image.width;
    data.rect = boundsWhere(width, image.height, [&](std::size_t p) { return before[p] != frame[p]; });
    if (data.rect.empty()) {
        // The same as the frame before, stored apart only because the two
        // delays together are longer than a frame keeps.
        data.rect = {0, 0, 1, 1};
    }
    const CanvasRect& rect = data.rect;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> kept;
    bool overAllowed = animation.transparentIndex.has_value();
    bool anyStays = false;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            pixels.push_back(frame[p]);
            const bool stays = before[p] == frame[p];
            anyStays = anyStays || stays;
            if (overAllowed) {
                overAllowed = stays || frame[p] != *animation.transparentIndex;
                kept.push_back(stays ? static_cast<std::uint8_t>(*animation.transparentIndex) : frame[p]);
            }
        }
    }
    if (std::string problem = compressedRows(pixels, rect, depth, k, data.compressed); !problem.empty()) {
        return problem;
    }
    if (overAllowed && anyStays) {
        Bytes over;
        if (std::string problem = compressedRows(kept, rect, depth, k, over); !problem.empty()) {
            return problem;
        }
        if (over.size() < data.compressed.size()) {
            data.compressed = std::move(over);
            data.over = true;
        }
    }
    return {};
}

Refusal framesRefusal(const Animation& animation)
{
    if (Refusal refusal = animationRefusal(animation, kMaxPngColours)) {
        return refusal;
    }
    for (std::size_t f = 0; f < animation.frames.size(); ++f) {
        if (Refusal refusal = apngDelayRefusal(animation.frames[f].delayMs)) {
            return {"frame " + std::to_string(f), std::move(refusal.why)};
        }
    }
    return {};
}

}  // namespace

Refusal apngDelayRefusal(int ms)
{
    if (ms >= kMinApngDelayMs && ms <= kMaxApngDelayMs) {
        return {};
    }
    return {{}, "a delay of " + std::to_string(ms) + " ms cannot be stored in an animated PNG, which keeps " +
                    std::to_string(kMinApngDelayMs) + " to " + std::to_string(kMaxApngDelayMs) + " ms"};
}

ApngDelay apngDelay(int ms)
{
    // 65,535 ms is stored as 65535/1000. One more no longer fits, so 65,536 ms becomes (65536 + 5)
    // / 10 = 6554 hundredths, or 65.54 s. The longest accepted delay, 655,350 ms, gives 65535/100,
    // again the largest numerator.
    if (ms <= kMaxExactMs) {
        return {ms, 1000};
    }
    return {(ms + 5) / 10, 100};
}

EncodedAnimation encodeApng(const Animation& animation)
{
    EncodedAnimation result;
    result.refusal = framesRefusal(animation);
    if (result.refusal) {
        return result;
    }
    const Image& first = animation.frames.front().image;
    Bytes& out = result.bytes;
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(std::begin(signature), std::end(signature));

    Bytes header;
    putWord(header, static_cast<std::uint32_t>(first.width));
    putWord(header, static_cast<std::uint32_t>(first.height));
    const std::vector<StoredFrame> stored = storedFrames(animation, exactMs, kMaxExactMs);
    const int depth = leastDepth(first.palette.size());
    header.push_back(static_cast<std::uint8_t>(depth));  // bits a pixel
    header.push_back(3);  // palette image
    header.push_back(0);  // deflate
    header.push_back(0);  // the standard filters
    header.push_back(0);  // not interlaced
    putChunk(out, "IHDR", header);

    Bytes control;
    putWord(control, static_cast<std::uint32_t>(stored.size()));
    putWord(control, 0);  // plays: 0 loops forever
    putChunk(out, "acTL", control);

    Bytes palette;
    for (const Argb colour : first.palette) {
        palette.push_back(static_cast<std::uint8_t>(redOf(colour)));
        palette.push_back(static_cast<std::uint8_t>(greenOf(colour)));
        palette.push_back(static_cast<std::uint8_t>(blueOf(colour)));
    }
    putChunk(out, "PLTE", palette);
    if (animation.transparentIndex) {
        // Entries past the last one listed are opaque.
        Bytes alpha(static_cast<std::size_t>(*animation.transparentIndex) + 1, 255);
        alpha.back() = 0;
        putChunk(out, "tRNS", alpha);
    }

    // Each change from one frame to another is compressed once, however
    // often it is shown.
    std::map<std::pair<std::size_t, std::size_t>, FrameData> changes;
    FrameData whole;
    std::uint32_t sequence = 0;
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const FrameData* data = &whole;
        if (k == 0) {
            whole.rect = {0, 0, first.width, first.height};
            if (std::string problem = compressedRows(animation.frames[stored[0].place].image.indices, whole.rect,
                                                     depth, 0, whole.compressed);
                !problem.empty()) {
                return EncodedAnimation{{}, {{}, std::move(problem)}};
            }
        } else {
            const auto key = std::pair(stored[k - 1].place, stored[k].place);
            auto found = changes.find(key);
            if (found == changes.end()) {
                FrameData change;
                if (std::string problem = changeData(animation, stored, k, depth, change); !problem.empty()) {
                    return EncodedAnimation{{}, {{}, std::move(problem)}};
                }
                found = changes.emplace(key, std::move(change)).first;
            }
            data = &found->second;
        }
        putChunk(out, "fcTL", frameControl(sequence++, data->rect, stored[k].delay, data->over));
        Bytes chunk;
        if (k > 0) {
            putWord(chunk, sequence++);
        }
        chunk.insert(chunk.end(), data->compressed.begin(), data->compressed.end());
        putChunk(out, k == 0 ? "IDAT" : "fdAT", chunk);
    }
    putChunk(out, "IEND", {});
    return result;
}

extern const AnimationFormat kApngAnimation{
    .name = "animated PNG",
    .formatName = "apng",
    .extensions = {".png", ".apng"},
    .takesOtherNames = false,
    .delayHelp = "1 to 655350 ms",
    .delayRefusal = apngDelayRefusal,
    .encode = encodeApng,
};

}  // namespace formats::image
