#include "formats/image/ApngAnimation.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace formats::image {

namespace {

constexpr int kMaxPngColours = 256;
constexpr int kMaxExactMs = 65535;

using Bytes = std::vector<std::uint8_t>;

void putWord(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void putHalf(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// One chunk: its length, its type, the data, and the CRC of type and data.
void putChunk(Bytes& out, std::string_view type, const Bytes& data)
{
    putWord(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32_z(crc32_z(0, nullptr, 0), out.data() + typeAt, out.size() - typeAt);
    putWord(out, static_cast<std::uint32_t>(crc));
}

// The frame's rows, each after filter type 0 (none), deflated; or why not,
// and then out holds nothing to use.
std::string compressedFrame(const Image& image, std::size_t frame, Bytes& out)
{
    Bytes raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (static_cast<std::size_t>(image.width) + 1));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            raw.push_back(static_cast<std::uint8_t>(image.indexAt(x, y)));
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

// The frame control chunk: the frame covers the whole image, the canvas is
// left as it is afterwards, and the frame replaces what was there, its
// transparent pixels as well.
Bytes frameControl(std::uint32_t sequence, const Image& image, int delayMs)
{
    const ApngDelay delay = apngDelay(delayMs);
    Bytes data;
    putWord(data, sequence);
    putWord(data, static_cast<std::uint32_t>(image.width));
    putWord(data, static_cast<std::uint32_t>(image.height));
    putWord(data, 0);
    putWord(data, 0);
    putHalf(data, delay.numerator);
    putHalf(data, delay.denominator);
    data.push_back(0);  // APNG_DISPOSE_OP_NONE
    data.push_back(0);  // APNG_BLEND_OP_SOURCE
    return data;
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
    header.push_back(8);  // bits a pixel
    header.push_back(3);  // palette image
    header.push_back(0);  // deflate
    header.push_back(0);  // the standard filters
    header.push_back(0);  // not interlaced
    putChunk(out, "IHDR", header);

    Bytes control;
    putWord(control, static_cast<std::uint32_t>(shownCount(animation)));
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

    // Each frame is compressed once, however often it is shown.
    std::vector<Bytes> compressed(animation.frames.size());
    std::vector<bool> done(animation.frames.size(), false);
    std::uint32_t sequence = 0;
    for (std::size_t shown = 0; shown < shownCount(animation); ++shown) {
        const std::size_t f = shownPlace(animation, shown);
        const AnimationFrame& frame = animation.frames[f];
        putChunk(out, "fcTL", frameControl(sequence++, frame.image, frame.delayMs));
        if (!done[f]) {
            if (std::string problem = compressedFrame(frame.image, f, compressed[f]); !problem.empty()) {
                return EncodedAnimation{{}, {{}, std::move(problem)}};
            }
            done[f] = true;
        }
        Bytes data;
        if (shown > 0) {
            putWord(data, sequence++);
        }
        data.insert(data.end(), compressed[f].begin(), compressed[f].end());
        putChunk(out, shown == 0 ? "IDAT" : "fdAT", data);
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
