#include "Commands.h"

#include "FrameImage.h"
#include "PngFile.h"
#include "SpriteFrames.h"

#include <QFile>

#include <vector>

namespace cli {

namespace {

constexpr std::string_view kNothingWritten = " Nothing was written.";

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// Empty when the image has the size the command writes.
std::string sizeProblem(const Invocation& invocation, const QImage& image)
{
    const SpriteFrames frames = spriteFrames(invocation.sprite, invocation.frame);
    const int expectedHeight = kFrameSide * frames.frameCount;
    if (image.width() == kFrameSide && image.height() == expectedHeight) {
        return {};
    }
    const std::string text = '"' + invocation.imagePath + "\" is " + sizeText(image.width(), image.height()) +
                             " pixels; ";
    if (invocation.frame) {
        return text + "--frame " + std::to_string(*invocation.frame) + " needs a single frame of " +
               sizeText(kFrameSide, kFrameSide) + ".";
    }
    const std::string whole = text + "a whole sprite needs " + sizeText(kFrameSide, expectedHeight);
    if (image.width() == kFrameSide && image.height() == kFrameSide) {
        return whole + " (a single " + sizeText(kFrameSide, kFrameSide) + " frame needs --frame K).";
    }
    return whole + ".";
}

// Faults that stop the transfer before a single byte of the ROM was written.
bool stoppedBeforeWriting(rom::RomFault fault)
{
    switch (fault) {
    case rom::RomFault::NotFound:
    case rom::RomFault::NotRegularFile:
    case rom::RomFault::AccessDenied:
    case rom::RomFault::OpenFailed:
    case rom::RomFault::OutOfRange:
    case rom::RomFault::ReadFailed:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string runImport(const Invocation& invocation)
{
    const PngImage png = readPng(QFile::decodeName(invocation.imagePath.c_str()));
    if (!png.problem.empty()) {
        return png.problem + std::string(kNothingWritten);
    }
    if (const std::string problem = sizeProblem(invocation, png.image); !problem.empty()) {
        return problem + std::string(kNothingWritten);
    }
    const ImageFrames image = framesFromImage(png.image, png.palette);
    if (!image.refusal.empty()) {
        return '"' + invocation.imagePath + "\": " + image.refusal + "." + std::string(kNothingWritten);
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
        return romProblem(result, frames) + (stoppedBeforeWriting(result.fault) ? std::string(kNothingWritten) : "");
    }
    return {};
}

}  // namespace cli
