#pragma once

#include "formats/Refusal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats::patch {

// A patch made, or why none can be.
struct [[nodiscard]] PatchMade {
    std::vector<std::uint8_t> patch;
    Refusal refusal;  // refuses nothing when the patch was made

    bool ok() const { return !refusal; }
};

// A whole patch refused because the source is not the one it was made for:
// what the patch says of its source ("CRC-32 0x1A2B3C4D", "1048576 bytes")
// and what the source given has in the same terms ("0x5E6F7081", "524288").
struct SourceMismatch {
    std::string madeFor;
    std::string given;
};

// The target a patch makes, with a few words on what it did ("3 records
// applied"), or the refusal of the check that failed; wrongSource is set
// when that check was of the source.
struct [[nodiscard]] PatchApplied {
    std::vector<std::uint8_t> target;
    std::string summary;
    Refusal refusal;  // refuses nothing when the patch was applied
    std::optional<SourceMismatch> wrongSource;

    bool ok() const { return !refusal; }
};

// One record (IPS) or action (BPS) of a patch, in brief.
struct PatchStep {
    std::string_view kind;           // "record", "repeat record", "source read", "target copy"...
    std::uint64_t patchOffset = 0;   // where it begins in the patch
    std::uint64_t targetOffset = 0;  // the first byte of the result it writes
    std::uint64_t length = 0;        // how many bytes of the result it writes
    std::optional<std::uint64_t> from;  // for a copy, the first byte it reads: of the source or of the result
};

// How many steps of one kind the patch holds, and the bytes they write; the
// kind as its steps are named, and as a sentence names one and more of them
// apart from the other kinds ("record", "plain record", "plain records").
struct PatchTotal {
    std::string_view kind;
    std::string_view one;
    std::string_view many;
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};

// What a patch holds, or the refusal that says where it is damaged. The sizes and
// CRC-32s are those the format records; a patch of millions of steps lists
// the first of them and counts them all.
struct [[nodiscard]] PatchDescription {
    Refusal refusal;  // refuses nothing when the patch could be read whole
    std::string_view stepName;  // "record", "action"
    std::optional<std::uint64_t> sourceSize;
    std::optional<std::uint64_t> targetSize;
    std::optional<std::uint64_t> reach;  // IPS: the end of the furthest record
    // Where the patch sets the target's size when that is no header of the
    // format's ("set after \"EOF\""); empty for a size the header holds.
    std::string_view sizeOrigin;
    std::optional<std::uint32_t> sourceCrc;
    std::optional<std::uint32_t> targetCrc;
    std::optional<std::uint32_t> patchCrc;
    std::uint64_t steps = 0;  // all of them
    std::vector<PatchStep> listed;
    std::vector<PatchTotal> totals;  // a row for every kind of the format

    bool ok() const { return !refusal; }
};

// "1 record", "3 actions": a count of a format's steps as its summary says it.
inline std::string countedSteps(std::size_t count, std::string_view one)
{
    return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

// A patch format as a row of the table in PatchFormats.h, which says all
// the tool knows of it: its name, the bytes its patches begin with, the
// option of diff that writes one, what the help of diff, apply and
// patch-info says of it, and its maker, applier and describer.
struct PatchFormat {
    std::string_view name;   // "IPS"
    std::string_view magic;  // "PATCH"
    // Whether a file that begins with no format's magic is taken for one of
    // the format, so that it is refused in its words; one row is.
    bool takesOtherFiles = false;
    // Whether applying checks that the source is the one the patch was made
    // for (a refusal then carries a SourceMismatch).
    bool checksSource = false;
    std::string_view option;  // diff's option that writes one: "--ips"
    // Sentences of the help: diff's, on what the option writes ("an IPS
    // patch that ..."); apply's, on how a patch is checked and applied;
    // patch-info's, on what the description gives after the first line
    // ("how far into the file ...").
    std::string_view madeHelp;
    std::string_view appliedHelp;
    std::string_view describedHelp;
    PatchMade (*make)(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);
    PatchApplied (*apply)(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch);
    // What the patch holds, or where it is damaged; read without a source.
    PatchDescription (*describe)(std::span<const std::uint8_t> patch);
};

}  // namespace formats::patch
