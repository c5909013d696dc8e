/*
 * Checks catalogue sprites against the bounds of a ROM image held in memory, and cuts their frames
 * out of it. spriteFramesOf tests no bounds itself, so spritesOutside must have accepted the
 * sprite for the same image first.
 */
#include "exchange/ImageSprites.h"

#include "exchange/SpriteFrames.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

namespace exchange {

std::string spritesOutside(const std::string& romPath, std::span<const std::uint8_t> image,
                           std::span<const int> sprites)
{
    for (const int sprite : sprites) {
        const SpriteFrames frames = spriteFrames(sprite, std::nullopt);
        const std::int64_t size = static_cast<std::int64_t>(image.size());
        // A sprite whose last byte is the image's last byte still fits, hence <= and not <.
        if (frames.offset() + static_cast<std::int64_t>(frames.byteCount()) <= size) {
            continue;
        }
        // No read failed here: the result is filled in by hand so that romProblem can word it like
        // a failed one.
        files::FileResult outside;
        outside.fault = files::FileFault::OutOfRange;
        outside.path = romPath;
        outside.inPlace = true;
        outside.openedFor = files::OpenFor::Reading;
        outside.offset = frames.offset();
        outside.length = static_cast<std::int64_t>(frames.byteCount());
        outside.fileSize = size;
        return romProblem(outside, frames);
    }
    return {};
}

std::vector<modCore::SpriteFrame> spriteFramesOf(std::span<const std::uint8_t> image, int sprite)
{
    const std::int32_t base = rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset;
    std::vector<modCore::SpriteFrame> frames;
    // Frames are added in order, so a frame's place in the result is its number.
    for (int frame = 0; frame < rom::kFramesPerSprite; ++frame) {
        frames.push_back(modCore::SpriteFrame::fromBytes(image.subspan(
            static_cast<std::size_t>(rom::frameOffset(base, frame))).first<modCore::kFrameBytes>()));
    }
    return frames;
}

}  // namespace exchange
