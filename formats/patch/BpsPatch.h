#pragma once

#include "formats/patch/PatchFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// BPS patches: "BPS1", the source size, the target size and the metadata
// size as variable-length numbers, the metadata, then actions that write the
// target from start to end, and last the CRC-32s of the source, the target
// and the patch before them, each four bytes little-endian.
//
// A number takes seven bits a byte, low bits first; a byte with its top bit
// set is the last, and every byte that continues the number adds one more to
// it, so that each number has exactly one encoding. An action is a number
// holding its kind in the low two bits and its length less one above them:
//   source read   the source's bytes at the place being written
//   target read   bytes held in the patch, right after the action
//   source copy   a signed distance from where the last source copy ended,
//                 then source bytes from there
//   target copy   the same over the target written so far; the run may reach
//                 into bytes it writes itself, which repeats a short pattern
// A signed distance is a number with the sign in its lowest bit.
namespace formats::patch::bps {

// The format's name as messages and descriptions give it, and its first bytes.
constexpr std::string_view kName = "BPS";
constexpr std::string_view kMagic = "BPS1";
// The tool reads ROMs of up to 16 MiB, so neither side of a patch may be
// larger; a patch that claims a larger target is refused before anything
// of that size is set aside.
constexpr std::uint64_t kMostSize = 16 * 1024 * 1024;
// Magic, three one-byte numbers and the three CRC-32s.
constexpr std::size_t kSmallestPatch = 4 + 3 + 12;

enum class Action : std::uint8_t { sourceRead = 0, targetRead = 1, sourceCopy = 2, targetCopy = 3 };

// "source read", "target read", "source copy", "target copy".
[[nodiscard]] std::string_view actionName(Action action);
// The same for more than one ("source copies").
[[nodiscard]] std::string_view actionNames(Action action);

// Which check refused a patch, in the order they are made.
enum class Check {
    none,
    notBps,             // shorter than the smallest patch, or not "BPS1"
    patchCrc,           // the patch's bytes do not give its own CRC-32: damaged or cut
    badNumber,          // a number runs past the actions or does not fit in 64 bits
    targetTooLarge,     // the target size is beyond kMostSize
    metadataPastEnd,    // the metadata runs past the actions
    sourceSize,         // the source is not of the size the patch was made for
    sourceCrc,          // the source does not have the CRC-32 the patch was made for
    dataPastEnd,        // a target read holds more bytes than the patch has left
    pastTarget,         // an action writes past the target size
    pastSource,         // a source read or copy reads outside the source
    beforeWritten,      // a target copy reads before the target's start or what is not yet written
    targetShort,        // the actions end before the whole target is written
    targetCrc,          // the target written does not have the patch's target CRC-32
};

struct [[nodiscard]] Applied {
    std::vector<std::uint8_t> target;  // empty unless check is none
    Check check = Check::none;         // the check that failed
    // The source the header says the patch was made for, and the CRC-32 of
    // the one given, once they are read (when sourceSize or sourceCrc failed).
    std::uint64_t madeForSize = 0;
    std::uint32_t madeForCrc = 0;
    std::uint32_t givenCrc = 0;
    Refusal refusal;  // which check failed, with both values and, for damage, the action and byte
    [[nodiscard]] bool ok() const { return check == Check::none; }
};

// The target that patch makes of source. The checks come in this order: the
// magic, the patch's own CRC-32, the header's numbers, the source's size and
// CRC-32, every action's bounds as it is read, that the actions write the
// whole target, and the target's CRC-32. Any failed check refuses the patch
// whole.
[[nodiscard]] Applied applyPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch);

struct ActionBrief {
    Action action = Action::sourceRead;
    std::size_t patchOffset = 0;   // where the action's number begins in the patch
    std::uint64_t targetOffset = 0;  // the first target byte it writes
    std::uint64_t length = 0;
    std::uint64_t from = 0;  // the first byte read: of the source, the patch (target read) or the target
};

// A patch may hold millions of actions of a byte each; a description lists
// the first of them and counts them all.
constexpr std::size_t kMostListedActions = 10000;

// What a patch's header and footer say: the sizes, the metadata's length and
// the three CRC-32s.
struct Header {
    std::uint64_t sourceSize = 0;
    std::uint64_t targetSize = 0;
    std::uint64_t metadataSize = 0;
    std::uint32_t sourceCrc = 0;
    std::uint32_t targetCrc = 0;
    std::uint32_t patchCrc = 0;
};

struct Description {
    Header header;
    std::vector<ActionBrief> actions;      // the first kMostListedActions in patch order; empty unless check is none
    std::array<std::size_t, 4> counts{};   // all actions of each kind, by Action
    std::array<std::uint64_t, 4> bytes{};  // target bytes each kind writes, by Action
    Check check = Check::none;
    Refusal refusal;
    [[nodiscard]] bool ok() const { return check == Check::none; }
};

// What a patch holds, read with every check applyPatch makes that needs no
// source: the magic, the patch CRC-32, the header, and each action's bounds
// against the sizes the header gives.
[[nodiscard]] Description describe(std::span<const std::uint8_t> patch);

}  // namespace formats::patch::bps

namespace formats::patch {

// The format's row of the table in PatchFormats.h.
extern const PatchFormat kBpsFormat;

}  // namespace formats::patch
