#include "Commands.h"

#include "FrameImage.h"
#include "PngFile.h"
#include "Quoted.h"
#include "RomFile.h"
#include "SpriteFrames.h"

#include <vector>

namespace cli {

namespace {

constexpr std::string_view kNothingWritten = " Nothing was written.";

std::string imageName(const Invocation& invocation)
{
    return invocation.imagePath == kStandardStream ? std::string("standard input")
                                                   : modCore::quoted(invocation.imagePath);
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// Empty when the image has the size the command writes.
std::string sizeProblem(const Invocation& invocation, int width, int height)
{
    const SpriteFrames frames = spriteFrames(invocation.sprite, invocation.frame);
    const int expectedHeight = kFrameSide * frames.frameCount;
    if (width == kFrameSide && height == expectedHeight) {
        return {};
    }
    const std::string text = imageName(invocation) + " is " + sizeText(width, height) + " pixels; ";
    if (invocation.frame) {
        return text + "--frame " + std::to_string(*invocation.frame) + " needs a single frame of " +
               sizeText(kFrameSide, kFrameSide) + ".";
    }
    const std::string whole = text + "a whole sprite needs " + sizeText(kFrameSide, expectedHeight);
    if (width == kFrameSide && height == kFrameSide) {
        return whole + " (a single " + sizeText(kFrameSide, kFrameSide) + " frame needs --frame K).";
    }
    return whole + ".";
}

}  // namespace

std::string runImport(const Invocation& invocation)
{
    const PngRead png = readPng(invocation.imagePath,
                                [&invocation](int width, int height) { return sizeProblem(invocation, width, height); });
    if (!png.problem.empty()) {
        return png.problem + std::string(kNothingWritten);
    }
    const ImageFrames image = framesFromImage(png.image);
    if (!image.refusal.empty()) {
        return imageName(invocation) + ": " + image.refusal + "." + std::string(kNothingWritten);
    }

    // One transfer for all the frames, so that the ROM takes the whole
    // sprite or none of it.
    std::vector<std::uint8_t> bytes;
    for (const modCore::SpriteFrame& frame : image.frames) {
        const auto frameBytes = frame.toBytes();
        bytes.insert(bytes.end(), frameBytes.begin(), frameBytes.end());
    }
    const SpriteFrames frames = spriteFrames(invocation.sprite, invocation.frame);
    const rom::RomResult result = rom::writeBytes(invocation.romPath, frames.offset(), bytes);
    if (!result) {
        return romProblem(result, frames) + " " + rom::fileStateAfter(result);
    }
    return {};
}

}  // namespace cli
