#pragma once

#include "formats/patch/BpsPatch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The making of BPS patches (the format is described in BpsPatch.h).

namespace formats::patch::bps {

struct [[nodiscard]] Made {
    std::vector<std::uint8_t> patch;
    std::array<std::size_t, 4> actions{};  // how many of each kind, by Action
    Refusal refusal;                       // refuses nothing when the patch was made
};

// A patch that turns source into target, with empty metadata. Bytes at the
// same place are source reads; bytes found elsewhere in the source, or
// earlier in the target (repeats included), are copies when a copy costs
// fewer bytes than holding them; the rest are target reads. Either side
// beyond kMostSize is refused.
[[nodiscard]] Made makePatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);

}  // namespace formats::patch::bps
