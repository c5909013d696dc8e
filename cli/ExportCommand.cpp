#include "Commands.h"

#include "FrameImage.h"
#include "PngFile.h"
#include "RomFile.h"
#include "SpriteFrames.h"

#include <QFile>

#include <filesystem>
#include <span>
#include <vector>

namespace cli {

std::string runExport(const Invocation& invocation)
{
    // Replacing the ROM with the image would lose the ROM, which an export
    // must never change.
    std::error_code error;
    if (std::filesystem::equivalent(invocation.romPath, invocation.imagePath, error)) {
        return '"' + invocation.imagePath + "\" is the ROM itself; the image must go to another file.";
    }

    const SpriteFrames frames = spriteFrames(invocation.sprite, invocation.frame);
    std::vector<std::uint8_t> bytes(frames.byteCount());
    const rom::RomResult result = rom::readBytes(invocation.romPath, frames.offset(), bytes, rom::Access::ReadOnly);
    if (!result) {
        return romProblem(result, frames);
    }

    std::vector<modCore::SpriteFrame> decoded;
    for (std::size_t at = 0; at < bytes.size(); at += modCore::kFrameBytes) {
        decoded.push_back(modCore::SpriteFrame::fromBytes(
            std::span<const std::uint8_t, modCore::kFrameBytes>(bytes.data() + at, modCore::kFrameBytes)));
    }
    return writePng(QFile::decodeName(invocation.imagePath.c_str()), framesToImage(decoded));
}

}  // namespace cli
