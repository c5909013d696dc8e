/*
 * Turns a sprite number and an optional frame into the run of ROM bytes to transfer, and words the
 * failures of that transfer. SpriteFrames holds the run in frames, and its methods give it in
 * bytes. romProblem goes back from a failed range to the frame that did not fit.
 */
#include "exchange/SpriteFrames.h"

#include "core/Quoted.h"
#include "core/SpriteFrame.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

namespace exchange {

std::int64_t SpriteFrames::offset() const
{
    return rom::frameOffset(baseOffset, firstFrame);
}

std::size_t SpriteFrames::byteCount() const
{
    return static_cast<std::size_t>(frameCount) * modCore::kFrameBytes;
}

// sprite must be a valid catalogue position and frame a valid frame number: neither is checked
// here.
SpriteFrames spriteFrames(int sprite, std::optional<int> frame)
{
    SpriteFrames frames;
    frames.sprite = sprite;
    frames.baseOffset = rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset;
    frames.firstFrame = frame.value_or(0);
    frames.frameCount = frame ? 1 : rom::kFramesPerSprite;
    return frames;
}

std::string romProblem(const files::FileResult& result, const SpriteFrames& frames)
{
    const std::string file = modCore::quoted(result.path);
    // A negative offset is also OutOfRange, but no frame is at fault then, so the general sentence
    // serves.
    if (result.fault != files::FileFault::OutOfRange || result.offset < 0) {
        return files::describe(result);
    }
    const std::int64_t frameBytes = static_cast<std::int64_t>(modCore::kFrameBytes);
    int frame = frames.firstFrame;
    // Passes over each frame that ends at or before the file's end. The last frame is not tested:
    // when the ones before it fit, it must be the one outside. A run of one frame never enters the
    // loop.
    while (frame < frames.firstFrame + frames.frameCount - 1 &&
           rom::frameOffset(frames.baseOffset, frame) + frameBytes <= result.fileSize) {
        ++frame;
    }
    const std::int64_t first = rom::frameOffset(frames.baseOffset, frame);
    return file + " is too short for sprite " + std::to_string(frames.sprite) + " (" +
           std::string(rom::catalogue()[static_cast<std::size_t>(frames.sprite)].label) + "): frame " +
           std::to_string(frame) + " needs bytes " + std::to_string(first) + " to " +
           std::to_string(first + frameBytes - 1) + ", the file has " + std::to_string(result.fileSize) + " bytes.";
}

}  // namespace exchange
