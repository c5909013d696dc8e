#include "Commands.h"

#include "FrameImage.h"
#include "PngFile.h"
#include "Quoted.h"
#include "RomFile.h"
#include "SpriteFrames.h"

#include <span>
#include <sys/stat.h>
#include <vector>

namespace cli {

namespace {

// Whether both names lead to the same file, by device and inode, so that no
// spelling of a name (a link, "./", bytes that are no UTF-8) gets past it.
bool sameFile(const std::string& first, const std::string& second)
{
    struct stat a {};
    struct stat b {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace

std::string runExport(const Invocation& invocation)
{
    // Replacing the ROM with the image would lose the ROM, which an export
    // must never change.
    if (invocation.imagePath != kStandardStream && sameFile(invocation.romPath, invocation.imagePath)) {
        return modCore::quoted(invocation.imagePath) +
               " is the ROM itself; the image must go to another file. The ROM was left as it was.";
    }

    const SpriteFrames frames = spriteFrames(invocation.sprite, invocation.frame);
    std::vector<std::uint8_t> bytes(frames.byteCount());
    const rom::RomResult result = rom::readBytes(invocation.romPath, frames.offset(), bytes, rom::Access::ReadOnly);
    if (!result) {
        return romProblem(result, frames) + " No image was written.";
    }

    std::vector<modCore::SpriteFrame> decoded;
    for (std::size_t at = 0; at < bytes.size(); at += modCore::kFrameBytes) {
        decoded.push_back(modCore::SpriteFrame::fromBytes(
            std::span<const std::uint8_t, modCore::kFrameBytes>(bytes.data() + at, modCore::kFrameBytes)));
    }
    return writePng(invocation.imagePath, framesToImage(decoded));
}

}  // namespace cli
