#pragma once

#include "rom/RomFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace exchange {

// The run of consecutive frames of one catalogue entry that a command
// transfers: all six, or the one given with --frame.
struct SpriteFrames {
    int sprite = 0;
    std::int32_t baseOffset = 0;
    int firstFrame = 0;
    int frameCount = 0;

    std::int64_t offset() const;
    std::size_t byteCount() const;
};

SpriteFrames spriteFrames(int sprite, std::optional<int> frame);

// What went wrong with the ROM file, in one sentence that names the file;
// a file too short names the first of the frames that lies outside it.
std::string romProblem(const files::FileResult& result, const SpriteFrames& frames);

}  // namespace exchange
