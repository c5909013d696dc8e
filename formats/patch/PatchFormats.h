#pragma once

#include "formats/patch/PatchFormat.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace formats::patch {

// The largest patch a command reads: one of a 16 MiB ROM made by this tool
// is a little over 16 MiB, and one that rewrites bytes many times over may
// be larger.
constexpr std::size_t kMostPatchBytes = 64 * 1024 * 1024;

// Every patch format, in the order help lists them.
[[nodiscard]] const std::vector<const PatchFormat*>& patchFormats();

// The format whose magic the patch begins with; when none, the one that
// takes other files (IPS).
[[nodiscard]] const PatchFormat& patchFormatOf(std::span<const std::uint8_t> patch);

// The format of that name ("IPS", "BPS"), or nullptr.
[[nodiscard]] const PatchFormat* patchFormatNamed(std::string_view name);

}  // namespace formats::patch
