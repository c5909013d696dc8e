#include "formats/image/GifAnimation.h"

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace formats::image {

namespace {

constexpr int kMaxGifColours = 256;
constexpr int kMaxGifSide = 65535;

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

    std::vector<GifPixelType> row(static_cast<std::size_t>(first.width));
    for (std::size_t shown = 0; shown < shownCount(animation); ++shown) {
        const AnimationFrame& frame = animation.frames[shownPlace(animation, shown)];
        const std::string step = "frame " + std::to_string(shown);

        GraphicsControlBlock control{};
        control.DisposalMode = animation.transparentIndex ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = gifDelayHundredths(frame.delayMs);
        control.TransparentColor = animation.transparentIndex.value_or(NO_TRANSPARENT_COLOR);
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR ||
            EGifPutImageDesc(gif.get(), 0, 0, first.width, first.height, false, nullptr) == GIF_ERROR) {
            return fail(encoderError(gif->Error, step));
        }
        for (int y = 0; y < first.height; ++y) {
            for (int x = 0; x < first.width; ++x) {
                row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(frame.image.indexAt(x, y));
            }
            if (EGifPutLine(gif.get(), row.data(), first.width) == GIF_ERROR) {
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
