#include "formats/image/GifAnimation.h"

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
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
    // The vector is the result.bytes given to EGifOpen, so it has to outlive the encoder, closing
    // included.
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
    // giflib returns null for a code it has no text for, so the number is shown then.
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

// A colour map comes from giflib's own allocator, so it must go back through giflib rather than
// delete.
struct MapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The colour table's size: a power of two from 2 to 256 that holds the palette.
int tableSize(std::size_t colours)
{
    // 1 or 2 colours give 2, 5 give 8, and 256 give 256. The doubling has no upper stop of its
    // own; framesProblem caps the palette before this is called.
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

// GIF's LZW compression of a frame's pixels at a minimum code size: the
// codes, from minCodeSize + 1 bits wide up to 12, packed from the lowest bit
// up, starting with a clear code and ending with the end code; the table
// starts again, after a clear code, when its 4,096 codes are taken. A pixel
// marked free may be coded as its own index or as `freeIndex` (the frame's
// transparent index, when it leaves the pixel as the canvas has it),
// whichever makes the longer string: the pixels that stay then cost few
// codes, whatever they hold.
class LzwEncoder {
public:
    explicit LzwEncoder(int minCodeSize)
        : minCodeSize_(minCodeSize), clear_(1 << minCodeSize),
          children_(static_cast<std::size_t>(kMostCodes) << minCodeSize)
    {
    }

    std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& free,
                                     int freeIndex)
    {
        out_.clear();
        bits_ = 0;
        bitCount_ = 0;
        restart();
        put(clear_);
        pixels_ = &pixels;
        free_ = &free;
        freeIndex_ = freeIndex;
        // Each code is the longest string the table holds from where the
        // last one ended, starting with the index of its first pixel; the
        // string of the code and that index becomes the next code.
        std::size_t at = 0;
        int first = firstValue(0);
        while (at < pixels.size()) {
            const auto [code, end] = longest(first, at + 1);
            put(code);
            if (end < pixels.size()) {
                first = firstValue(end);
                if (next_ < kLastCode) {
                    add(code, first);
                } else {
                    put(clear_);
                    restart();
                }
            }
            at = end;
        }
        put(clear_ + 1);
        if (bitCount_ > 0) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
        }
        return out_;
    }

private:
    // The index a string from pixel i starts with: the free one for a free
    // pixel, so that the pixels that stay make strings of one index.
    int firstValue(std::size_t i) const
    {
        return !free_->empty() && (*free_)[i] ? freeIndex_ : (*pixels_)[i];
    }

    // From the string of code, which matched the pixels up to from, the
    // code of the longest string in the table that goes on matching them (a
    // free pixel matching the free index or its own, the free one first when
    // both go as far), and where it ends. Each node of the table is reached
    // by one string only, so a search visits at most the table.
    std::pair<int, std::size_t> longest(int code, std::size_t from) const
    {
        for (; from < pixels_->size(); ++from) {
            const int own = (*pixels_)[from];
            if (free_->empty() || !(*free_)[from] || freeIndex_ == own) {
                const int next = child(code, own);
                if (next < 0) break;
                code = next;
                continue;
            }
            std::pair<int, std::size_t> best{code, from};
            for (const int value : {freeIndex_, own}) {
                if (const int next = child(code, value); next >= 0) {
                    if (const auto found = longest(next, from + 1); found.second > best.second) {
                        best = found;
                    }
                }
            }
            return best;
        }
        return {code, from};
    }

    // Codes are at most 12 bits; like giflib, the table starts again
    // before it gives out the last one.
    static constexpr int kMostCodes = 4096;
    static constexpr int kLastCode = kMostCodes - 1;

    void restart()
    {
        next_ = clear_ + 2;
        width_ = minCodeSize_ + 1;
        std::fill_n(children_.begin(), static_cast<std::size_t>(clear_) * static_cast<std::size_t>(clear_), -1);
    }

    // The code of the string of prefix and value, or -1 when the table has
    // none: a row of the table a code, a column an index.
    int child(int prefix, int value) const
    {
        return children_[static_cast<std::size_t>(prefix) * static_cast<std::size_t>(clear_) +
                         static_cast<std::size_t>(value)];
    }

    // The string of prefix and value becomes the next code.
    void add(int prefix, int value)
    {
        const auto code = static_cast<std::size_t>(next_++);
        const auto width = static_cast<std::size_t>(clear_);
        children_[static_cast<std::size_t>(prefix) * width + static_cast<std::size_t>(value)] =
            static_cast<std::int16_t>(code);
        std::fill_n(children_.begin() + static_cast<std::ptrdiff_t>(code * width), width, -1);
    }

    // A code at the present width; the codes widen once the next code to
    // be given out needs another bit, as the decoder's table grows.
    void put(int code)
    {
        bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += width_;
        while (bitCount_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
        if (next_ >= (1 << width_) && width_ < 12) {
            ++width_;
        }
    }

    int minCodeSize_;
    int clear_;
    int next_ = 0;
    int width_ = 0;
    std::vector<std::int16_t> children_;
    const std::vector<std::uint8_t>* pixels_ = nullptr;
    const std::vector<std::uint8_t>* free_ = nullptr;
    int freeIndex_ = 0;
    std::vector<std::uint8_t> out_;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
};

// How one stored frame is written: the rectangle it covers, its pixels
// there, the index its pixels that leave the canvas as it is take (if any),
// and whether the decoder clears the rectangle to the background once the
// frame's delay is over.
struct FramePlan {
    CanvasRect rect;
    std::vector<std::uint8_t> codes;  // LZW-compressed pixels
    std::optional<int> transparent;
    bool clearsAfter = false;
};

// The canvas as a decoder leaves it once a frame's delay is over: the
// frame's rectangle drawn, then cleared to the background if the plan says.
void applyPlan(const FramePlan& plan, const std::vector<std::uint8_t>& frame, int width,
               std::optional<int> seeThrough, std::vector<std::uint8_t>& canvas)
{
    if (canvas.empty()) {
        canvas = frame;
    }
    const CanvasRect& rect = plan.rect;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const std::size_t p = row + static_cast<std::size_t>(x);
            canvas[p] = plan.clearsAfter ? static_cast<std::uint8_t>(*seeThrough) : frame[p];
        }
    }
}

// The frames after the first hold only the rectangle in which the canvas,
// as the frames before leave it, differs from the frame. Pixels inside it
// that stay as they are may be written as a transparent index, where that
// takes fewer bits: the animation's own, or else an entry of the colour
// table that no changed pixel of the frame uses. With the animation's
// transparent index, a pixel that is seen through in the next frame but not
// in this one must be cleared after it: the rectangle grows to hold those
// pixels, and the decoder clears it to the background (the last frame's
// clearing is for the first when the animation starts again).
//
// A long list shows the same few images again and again; a frame's plan is
// a function of the canvas before it, its image and, with a transparent
// index, the next image, so a plan made for a frame is used again for any
// later one whose canvas is the earlier frame's image as it was then, with
// the same image and the same next image. The plans made are `made`; `of`
// gives each stored frame's.
struct FramePlans {
    std::vector<FramePlan> made;
    std::vector<std::size_t> of;
};

FramePlans framePlans(const Animation& animation, const std::vector<StoredFrame>& stored, int tableEntries)
{
    const Image& first = animation.frames.front().image;
    const int width = first.width;
    const int height = first.height;
    const std::optional<int> seeThrough = animation.transparentIndex;
    const std::size_t paletteSize = first.palette.size();
    // giflib writes the table's bits, at least 2, as the minimum code size.
    int minCodeSize = 2;
    while ((1 << minCodeSize) < tableEntries) {
        ++minCodeSize;
    }
    LzwEncoder encoder(minCodeSize);
    const auto imageOf = [&](std::size_t k) -> const std::vector<std::uint8_t>& {
        return animation.frames[stored[k].place].image.indices;
    };

    FramePlans plans;
    plans.of.reserve(stored.size());
    // A plan made for a frame whose canvas was the image before it, by the
    // places of that image, the frame's and the next one's.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::map<std::array<std::size_t, 3>, std::size_t> madeFor;
    // What a decoder shows, a pixel seen through as the animation's
    // transparent index.
    std::vector<std::uint8_t> canvas;
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const std::vector<std::uint8_t>& frame = imageOf(k);
        const std::size_t next = seeThrough && stored.size() > 1 ? stored[k + 1 < stored.size() ? k + 1 : 0].place : kNone;
        const bool canvasIsTheImageBefore = k > 0 && canvas == imageOf(k - 1);
        const std::array<std::size_t, 3> key = {k == 0 ? kNone : stored[k - 1].place, stored[k].place, next};
        if (k == 0 || canvasIsTheImageBefore) {
            if (const auto found = madeFor.find(key); found != madeFor.end()) {
                plans.of.push_back(found->second);
                applyPlan(plans.made[found->second], frame, width, seeThrough, canvas);
                continue;
            }
            madeFor.emplace(key, plans.made.size());
        }
        plans.of.push_back(plans.made.size());
        FramePlan& plan = plans.made.emplace_back();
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
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> stays;
        pixels.reserve(static_cast<std::size_t>(changed.width) * static_cast<std::size_t>(changed.height));
        std::vector<bool> usedByChange(static_cast<std::size_t>(tableEntries), false);
        bool anyStays = false;
        for (int y = 0; y < changed.height; ++y) {
            for (int x = 0; x < changed.width; ++x) {
                const std::size_t p = placeOf(x, y);
                pixels.push_back(frame[p]);
                stays.push_back(k > 0 && canvas[p] == frame[p] ? 1 : 0);
                anyStays = anyStays || stays.back();
                if (!stays.back()) {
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
        } else {
            for (std::size_t entry = 0; entry < usedByChange.size() && entry <= paletteSize; ++entry) {
                if (!usedByChange[entry]) keepers.push_back(static_cast<int>(entry));
            }
        }
        // Each way of writing the frame is compressed and the shortest kept:
        // every pixel as it is; or, with each candidate, the pixels that stay
        // free to take it (the encoder choosing), or fixed to it except
        // where they go on a run of the pixel before them.
        plan.transparent = seeThrough;
        plan.codes = encoder.encode(pixels, {}, 0);
        std::vector<std::uint8_t> runs(pixels.size());
        for (const int keeper : anyStays ? keepers : std::vector<int>{}) {
            for (std::size_t q = 0; q < pixels.size(); ++q) {
                const bool extendsRun = q > 0 && runs[q - 1] == pixels[q];
                runs[q] = stays[q] && !extendsRun ? static_cast<std::uint8_t>(keeper) : pixels[q];
            }
            for (std::vector<std::uint8_t> codes : {encoder.encode(pixels, stays, keeper), encoder.encode(runs, {}, 0)}) {
                if (codes.size() < plan.codes.size()) {
                    plan.codes = std::move(codes);
                    plan.transparent = keeper;
                }
            }
        }

        applyPlan(plan, frame, width, seeThrough, canvas);
    }
    return plans;
}

}  // namespace

int gifDelayHundredths(int ms)
{
    // The accepted range 10 to 655,350 ms maps to 1 to 65,535, so the result is neither 0 nor too
    // large for the field.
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
    const FramePlans plans = framePlans(animation, stored, map->ColorCount);
    for (std::size_t k = 0; k < plans.of.size(); ++k) {
        const FramePlan& plan = plans.made[plans.of[k]];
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
        // giflib has written the minimum code size; the codes follow in
        // blocks of up to 255 bytes, each after its length, then an empty
        // block.
        GifByteType block[256];
        for (std::size_t at = 0; at < plan.codes.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, plan.codes.size() - at);
            block[0] = static_cast<GifByteType>(length);
            std::copy_n(plan.codes.begin() + static_cast<std::ptrdiff_t>(at), length, block + 1);
            if (EGifPutCodeNext(gif.get(), block) == GIF_ERROR) {
                return fail(encoderError(gif->Error, step));
            }
        }
        if (EGifPutCodeNext(gif.get(), nullptr) == GIF_ERROR) {
            return fail(encoderError(gif->Error, step));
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
