/*
 * Reads a GIF from memory with giflib and plays it as a viewer would. decodeGif copies what giflib
 * holds into a DecodedGif, so the result outlives the decoder, and reports a failure in its error
 * text. coalescedFrames then draws those frames in turn on one canvas, following their transparent
 * indices and disposals.
 */
#include "tests/formats/GifDecode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace formatstest {

namespace {

// The position in the bytes, handed to giflib as user data; offset never passes the end, so the
// subtraction in readBytes cannot wrap.
struct Input {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

// Near the end it returns fewer bytes than asked for, which giflib takes as a failed read, so a
// file cut short ends in an error.
int readBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* input = static_cast<Input*>(gif->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(length), input->bytes.size() - input->offset);
    std::memcpy(out, input->bytes.data() + input->offset, count);
    input->offset += count;
    return static_cast<int>(count);
}

std::string errorText(int code)
{
    // giflib returns null for a code it does not know; the number is then told instead.
    const char* text = GifErrorString(code);
    return text ? text : "error " + std::to_string(code);
}

// The loop count of a NETSCAPE2.0 application extension: its 11-byte name,
// then a sub-block of 1 followed by the count, little-endian.
void readLoop(const ExtensionBlock* blocks, int count, DecodedGif& gif)
{
    // A name needs a data block after it, so the last block is never tried as a name.
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& name = blocks[i];
        const ExtensionBlock& data = blocks[i + 1];
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
            std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
            data.ByteCount == 3 && data.Bytes[0] == 1) {
            gif.loopCount = data.Bytes[1] | data.Bytes[2] << 8;
        }
    }
}

}  // namespace

DecodedGif decodeGif(std::span<const std::uint8_t> bytes)
{
    DecodedGif result;
    Input input{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, readBytes, &error);
    if (!gif) {
        result.error = errorText(error);
        return result;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        // Taken before closing, which frees gif and the error in it.
        result.error = errorText(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.version = bytes.size() >= 6 ? std::string(bytes.begin(), bytes.begin() + 6) : std::string();
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    if (gif->SColorMap) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            result.colours.push_back(0xFF000000u | static_cast<std::uint32_t>(c.Red) << 16 |
                                     static_cast<std::uint32_t>(c.Green) << 8 | c.Blue);
        }
    }
    // giflib keeps the extensions before an image with that image and those after the last one
    // with the file, so both places are searched.
    readLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount, result);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        readLoop(saved.ExtensionBlocks, saved.ExtensionBlockCount, result);
        DecodedFrame frame;
        frame.left = saved.ImageDesc.Left;
        frame.top = saved.ImageDesc.Top;
        frame.width = saved.ImageDesc.Width;
        frame.height = saved.ImageDesc.Height;
        frame.hasLocalColours = saved.ImageDesc.ColorMap != nullptr;
        // A copy, because DGifCloseFile below frees the raster.
        frame.indices.assign(saved.RasterBits, saved.RasterBits + static_cast<std::size_t>(frame.width * frame.height));
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            frame.hasControl =
                std::any_of(saved.ExtensionBlocks, saved.ExtensionBlocks + saved.ExtensionBlockCount,
                            [](const ExtensionBlock& b) { return b.Function == GRAPHICS_EXT_FUNC_CODE; });
            frame.delayHundredths = control.DelayTime;
            frame.transparentIndex = control.TransparentColor;
            frame.disposal = control.DisposalMode;
        }
        result.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return result;
}

std::vector<std::vector<int>> coalescedFrames(const DecodedGif& gif, int rounds)
{
    // -1 marks a pixel where nothing is drawn. The canvas is made once and not reset between
    // rounds, so each later round starts on what the last frame left.
    std::vector<int> canvas(static_cast<std::size_t>(gif.width) * static_cast<std::size_t>(gif.height), -1);
    std::vector<std::vector<int>> shown;
    for (int round = 0; round < rounds; ++round) {
        for (const DecodedFrame& frame : gif.frames) {
            const std::vector<int> before = canvas;
            for (int y = 0; y < frame.height; ++y) {
                for (int x = 0; x < frame.width; ++x) {
                    const int value = frame.indices[static_cast<std::size_t>(y * frame.width + x)];
                    if (value != frame.transparentIndex) {
                        // On a canvas 64 wide, pixel (2, 1) of a frame at (9, 17) goes to (17 + 1)
                        // * 64 + 9 + 2 = 1163.
                        canvas.at(static_cast<std::size_t>((frame.top + y) * gif.width + frame.left + x)) = value;
                    }
                }
            }
            // Recorded before the disposal, which changes the canvas for the next frame and not
            // what this one shows.
            shown.push_back(canvas);
            if (frame.disposal == DISPOSE_BACKGROUND) {
                for (int y = 0; y < frame.height; ++y) {
                    for (int x = 0; x < frame.width; ++x) {
                        canvas[static_cast<std::size_t>((frame.top + y) * gif.width + frame.left + x)] = -1;
                    }
                }
            } else if (frame.disposal == DISPOSE_PREVIOUS) {
                canvas = before;
            }
        }
    }
    return shown;
}

}  // namespace formatstest
