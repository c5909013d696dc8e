/*
 * Computes a frame's byte offset in 64 bits, so no int arguments overflow it.
 */
#include "rom/FrameMath.h"

#include "core/SpriteFrame.h"

namespace rom {

std::int64_t frameOffset(std::int32_t baseOffset, int frame)
{
    return static_cast<std::int64_t>(baseOffset) + static_cast<std::int64_t>(modCore::kFrameBytes) * frame;
}

}  // namespace rom
