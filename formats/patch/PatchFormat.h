#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// A patch made, or in problem why none can be.
struct [[nodiscard]] PatchMade {
    std::vector<std::uint8_t> patch;
    std::string problem;  // empty when the patch was made
};

// A whole patch refused because the source is not the one it was made for:
// what the patch says of its source ("CRC-32 0x1A2B3C4D", "1048576 bytes")
// and what the source given has in the same terms ("0x5E6F7081", "524288").
struct SourceMismatch {
    std::string madeFor;
    std::string given;
};

// The target a patch makes, with a few words on what it did ("3 records
// applied"), or in problem which check refused it; wrongSource is set when
// that check was of the source.
struct [[nodiscard]] PatchApplied {
    std::vector<std::uint8_t> target;
    std::string summary;
    std::string problem;  // empty when the patch was applied
    std::optional<SourceMismatch> wrongSource;
};

// A patch format as a row of the table in PatchFormats.h: its name, the
// bytes its patches begin with, whether applying checks that the source is
// the one the patch was made for, and its maker, applier and describer.
struct PatchFormat {
    std::string_view name;   // "IPS"
    std::string_view magic;  // "PATCH"
    bool checksSource = false;
    PatchMade (*make)(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);
    PatchApplied (*apply)(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch);
    // What the patch holds, in lines of text, or why it is damaged.
    std::string (*describe)(std::span<const std::uint8_t> patch);
};

}  // namespace formats
