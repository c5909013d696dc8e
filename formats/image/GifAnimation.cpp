#include "formats/image/GifAnimation.h"

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace formats::image {

namespace {

constexpr int kMaxGifColours = 256;
constexpr int kMaxGifSide = 65535;
constexpr int kMostGifHundredths = 65535;

// giflib's output function: every byte it writes goes to the vector in
// UserData. An exception cannot cross the library's C frames, so a failed
// allocation is reported as a short write, which the library turns into
// an error of its own.
int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        return 0;
    }
    return length;
}

std::string encoderError(int code, const std::string& step)
{
    const char* text = GifErrorString(code);
    return "the GIF encoder failed while writing " + step + ": " +
           (text ? std::string(text) : "error " + std::to_string(code));
}

// The open encoder; closing it when a step fails as well, whatever the
// close then reports, since the first failure is the one to tell.
struct GifCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

struct MapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The colour table's size: a power of two from 2 to 256 that holds the palette.
int tableSize(std::size_t colours)
{
    int size = 2;
    while (static_cast<std::size_t>(size) < colours) {
        size *= 2;
    }
    return size;
}

Refusal framesRefusal(const Animation& animation)
{
    if (Refusal refusal = animationRefusal(animation, kMaxGifColours)) {
        return refusal;
    }
    const Image& first = animation.frames.front().image;
    if (first.width > kMaxGifSide || first.height > kMaxGifSide) {
        return {{}, "the frames are " + std::to_string(first.width) + " x " + std::to_string(first.height) +
                        " pixels; a GIF is at most " + std::to_string(kMaxGifSide) + " pixels each way"};
    }
    for (std::size_t f = 0; f < animation.frames.size(); ++f) {
        if (Refusal refusal = gifDelayRefusal(animation.frames[f].delayMs)) {
            return {"frame " + std::to_string(f), std::move(refusal.why)};
        }
    }
    return {};
}

// The bits of the LZW codes that a GIF's image data spends on these pixels
// at this minimum code size, the codes widening as the table grows and the
// table starting again when full, as every encoder does it; a measure to
// choose between two ways of writing the same frame.
std::size_t lzwBits(const std::vector<std::uint8_t>& pixels, int minCodeSize)
{
    constexpr int kMostCodes = 4096;
    const int clear = 1 << minCodeSize;
    std::unordered_map<std::uint32_t, int> table;
    int next = clear + 2;
    int width = minCodeSize + 1;
    std::size_t bits = static_cast<std::size_t>(width);  // the first clear code
    int prefix = -1;
    for (const std::uint8_t pixel : pixels) {
        if (prefix < 0) {
            prefix = pixel;
            continue;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | pixel;
        if (const auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        bits += static_cast<std::size_t>(width);
        prefix = pixel;
        if (next < kMostCodes) {
            table.emplace(key, next);
            if (next++ == 1 << width && width < 12) {
                ++width;
            }
        } else {
            bits += static_cast<std::size_t>(width);  // a clear code, and the table anew
            table.clear();
            next = clear + 2;
            width = minCodeSize + 1;
        }
    }
    return bits + 2 * static_cast<std::size_t>(width);  // the last prefix and the end code
}

// How one stored frame is written: the rectangle it covers, its pixels
// there, the index its pixels that leave the canvas as it is take (if any),
// and whether the decoder clears the rectangle to the background once the
// frame's delay is over.
struct FramePlan {
    CanvasRect rect;
    std::vector<std::uint8_t> pixels;
    std::optional<int> transparent;
    bool clearsAfter = false;
};

// The frames after the first hold only the rectangle in which the canvas,
// as the frames before leave it, differs from the frame. Pixels inside it
// that stay as they are may be written as a transparent index, where that
// takes fewer bits: the animation's own, or else an entry of the colour
// table that no changed pixel of the frame uses. With the animation's
// transparent index, a pixel that is seen through in the next frame but not
// in this one must be cleared after it: the rectangle grows to hold those
// pixels, and the decoder clears it to the background (the last frame's
// clearing is for the first when the animation starts again).
std::vector<FramePlan> framePlans(const Animation& animation, const std::vector<StoredFrame>& stored, int tableEntries)
{
    const Image& first = animation.frames.front().image;
    const int width = first.width;
    const int height = first.height;
    const std::optional<int> seeThrough = animation.transparentIndex;
    const std::size_t paletteSize = first.palette.size();
    int minCodeSize = 2;
    while ((1 << minCodeSize) < tableEntries) {
        ++minCodeSize;
    }
    const auto imageOf = [&](std::size_t k) -> const std::vector<std::uint8_t>& {
        return animation.frames[stored[k].place].image.indices;
    };

    std::vector<FramePlan> plans(stored.size());
    // What a decoder shows, a pixel seen through as the animation's
    // transparent index.
    std::vector<std::uint8_t> canvas;
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const std::vector<std::uint8_t>& frame = imageOf(k);
        FramePlan& plan = plans[k];
        CanvasRect changed = k == 0 ? CanvasRect{0, 0, width, height}
                                    : boundsWhere(width, height, [&](std::size_t p) { return canvas[p] != frame[p]; });
        if (seeThrough && stored.size() > 1) {
            const std::vector<std::uint8_t>& next = imageOf(k + 1 < stored.size() ? k + 1 : 0);
            const auto t = static_cast<std::uint8_t>(*seeThrough);
            const CanvasRect cleared =
                boundsWhere(width, height, [&](std::size_t p) { return frame[p] != t && next[p] == t; });
            plan.clearsAfter = !cleared.empty();
            changed = unite(changed, cleared);
        }
        if (changed.empty()) {
            // The same as the canvas, kept as a frame of its own only because
            // the delays together are longer than a frame holds.
            changed = {0, 0, 1, 1};
        }
        plan.rect = changed;

        const auto placeOf = [&](int x, int y) {
            return static_cast<std::size_t>(changed.y + y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(changed.x + x);
        };
        plan.pixels.reserve(static_cast<std::size_t>(changed.width) * static_cast<std::size_t>(changed.height));
        std::vector<bool> usedByChange(static_cast<std::size_t>(tableEntries), false);
        bool anyStays = false;
        for (int y = 0; y < changed.height; ++y) {
            for (int x = 0; x < changed.width; ++x) {
                const std::size_t p = placeOf(x, y);
                plan.pixels.push_back(frame[p]);
                const bool stays = k > 0 && canvas[p] == frame[p];
                anyStays = anyStays || stays;
                if (!stays) {
                    usedByChange[frame[p]] = true;
                }
            }
        }
        // The candidates for the index of pixels that stay: the animation's
        // transparent index, or else each entry of the table that no
        // changed pixel uses (one past the palette standing for them all).
        std::vector<int> keepers;
        if (seeThrough) {
            keepers.push_back(*seeThrough);
        } else if (anyStays) {
            for (std::size_t entry = 0; entry < usedByChange.size() && entry <= paletteSize; ++entry) {
                if (!usedByChange[entry]) keepers.push_back(static_cast<int>(entry));
            }
        }
        plan.transparent = seeThrough;
        std::size_t best = anyStays ? lzwBits(plan.pixels, minCodeSize) : 0;
        for (const int keeper : anyStays ? keepers : std::vector<int>{}) {
            std::vector<std::uint8_t> kept = plan.pixels;
            for (int y = 0; y < changed.height; ++y) {
                for (int x = 0; x < changed.width; ++x) {
                    const std::size_t p = placeOf(x, y);
                    if (canvas[p] == frame[p]) {
                        kept[static_cast<std::size_t>(y * changed.width + x)] = static_cast<std::uint8_t>(keeper);
                    }
                }
            }
            if (const std::size_t bits = lzwBits(kept, minCodeSize); bits < best) {
                best = bits;
                plan.pixels = std::move(kept);
                plan.transparent = keeper;
            }
        }

        if (k == 0) {
            canvas = frame;
        } else {
            for (int y = 0; y < changed.height; ++y) {
                for (int x = 0; x < changed.width; ++x) {
                    canvas[placeOf(x, y)] = frame[placeOf(x, y)];
                }
            }
        }
        if (plan.clearsAfter) {
            for (int y = 0; y < changed.height; ++y) {
                for (int x = 0; x < changed.width; ++x) {
                    canvas[placeOf(x, y)] = static_cast<std::uint8_t>(*seeThrough);
                }
            }
        }
    }
    return plans;
}

}  // namespace

int gifDelayHundredths(int ms)
{
    return (ms + 5) / 10;
}

Refusal gifDelayRefusal(int ms)
{
    if (ms >= kMinGifDelayMs && ms <= kMaxGifDelayMs) {
        return {};
    }
    return {{}, "a delay of " + std::to_string(ms) + " ms cannot be stored in a GIF, which keeps " +
                    std::to_string(kMinGifDelayMs) + " to " + std::to_string(kMaxGifDelayMs) +
                    " ms in hundredths of a second"};
}

EncodedAnimation encodeGif(const Animation& animation)
{
    EncodedAnimation result;
    result.refusal = framesRefusal(animation);
    if (result.refusal) {
        return result;
    }
    const Image& first = animation.frames.front().image;
    const auto fail = [&result](std::string problem) {
        result.bytes.clear();
        result.refusal = {{}, std::move(problem)};
        return result;
    };

    std::vector<GifColorType> colours(static_cast<std::size_t>(tableSize(first.palette.size())), GifColorType{0, 0, 0});
    for (std::size_t entry = 0; entry < first.palette.size(); ++entry) {
        const Argb colour = first.palette[entry];
        colours[entry] =
            GifColorType{static_cast<GifByteType>(redOf(colour)), static_cast<GifByteType>(greenOf(colour)),
                         static_cast<GifByteType>(blueOf(colour))};
    }
    const std::unique_ptr<ColorMapObject, MapFreer> map(
        GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
    if (!map) {
        return fail(encoderError(E_GIF_ERR_NOT_ENOUGH_MEM, "the colour table"));
    }

    int error = 0;
    GifHandle gif(EGifOpen(&result.bytes, appendBytes, &error));
    if (!gif) {
        return fail(encoderError(error, "the header"));
    }
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), first.width, first.height, 8, 0, map.get()) == GIF_ERROR) {
        return fail(encoderError(gif->Error, "the header"));
    }

    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1, then the loop count, little-endian; 0 loops forever.
    static const GifByteType loopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif.get(), sizeof application, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif.get(), sizeof loopForever, loopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif.get()) == GIF_ERROR) {
        return fail(encoderError(gif->Error, "the loop extension"));
    }

    const std::vector<StoredFrame> stored = storedFrames(animation, gifDelayHundredths, kMostGifHundredths);
    const std::vector<FramePlan> plans = framePlans(animation, stored, map->ColorCount);
    for (std::size_t k = 0; k < plans.size(); ++k) {
        const FramePlan& plan = plans[k];
        const std::string step = "frame " + std::to_string(k);
        GraphicsControlBlock control{};
        control.DisposalMode = plan.clearsAfter ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = stored[k].delay;
        control.TransparentColor = plan.transparent.value_or(NO_TRANSPARENT_COLOR);
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        const CanvasRect& rect = plan.rect;
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR ||
            EGifPutImageDesc(gif.get(), rect.x, rect.y, rect.width, rect.height, false, nullptr) == GIF_ERROR) {
            return fail(encoderError(gif->Error, step));
        }
        for (int y = 0; y < rect.height; ++y) {
            auto* row = const_cast<GifPixelType*>(plan.pixels.data() + static_cast<std::size_t>(y * rect.width));
            if (EGifPutLine(gif.get(), row, rect.width) == GIF_ERROR) {
                return fail(encoderError(gif->Error, step));
            }
        }
    }

    const int closed = EGifCloseFile(gif.release(), &error);
    if (closed == GIF_ERROR) {
        return fail(encoderError(error, "the end of the file"));
    }
    return result;
}

extern const AnimationFormat kGifAnimation{
    .name = "animated GIF",
    .formatName = "gif",
    .extensions = {".gif"},
    .takesOtherNames = true,
    .delayHelp = "10 to 655350 ms, which a GIF keeps in hundredths of a second (the nearest is stored)",
    .delayRefusal = gifDelayRefusal,
    .encode = encodeGif,
};

}  // namespace formats::image
