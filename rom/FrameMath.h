#pragma once

#include <cstdint>

namespace rom {

// Every catalogued sprite has six frames of 64 bytes, one after another.
constexpr int kFramesPerSprite = 6;
constexpr int kLastFrame = kFramesPerSprite - 1;

// Byte offset of frame k of the sprite whose frame 0 lies at baseOffset.
std::int64_t frameOffset(std::int32_t baseOffset, int frame);

}  // namespace rom
