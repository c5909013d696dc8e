#pragma once

#include "formats/patch/PatchFormat.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// IPS patches: "PATCH", then records of a three-byte offset and a two-byte
// length followed by that many bytes (or, for length 0, a two-byte count and
// one byte to repeat), then "EOF" and, where the file shrinks, its new size
// in three bytes. All numbers are big-endian.
namespace formats::patch::ips {

// An offset that would read as the end marker "EOF".
constexpr std::int64_t kEofOffset = 0x454F46;
constexpr std::int64_t kMostOffset = 0xFFFFFF;
constexpr std::size_t kMostRecordBytes = 0xFFFF;

struct [[nodiscard]] Made {
    std::vector<std::uint8_t> patch;
    std::size_t records = 0;
    Refusal refusal;  // refuses nothing when the patch was made
};

// A patch that turns before into after: every byte that differs, and the
// size. No record starts at the offset that reads as "EOF" (it starts a
// byte earlier instead), none holds more than 65,535 bytes, and runs of one
// byte long enough to gain by it become repeat records.
Made makePatch(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);

// One record as the patch holds it.
struct Record {
    std::size_t patchOffset = 0;  // where its offset begins in the patch
    std::size_t offset = 0;       // the first byte it writes
    std::size_t length = 0;
    bool repeat = false;          // one byte written length times
};

// A patch may hold millions of records; the first of them are kept.
constexpr std::size_t kMostListedRecords = 10000;

struct [[nodiscard]] Applied {
    std::vector<std::uint8_t> image;
    std::size_t records = 0;
    std::vector<Record> listed;  // the first kMostListedRecords, in patch order
    std::size_t repeatRecords = 0;
    std::size_t bytesWritten = 0;  // by all records, counted each time a record writes them
    std::size_t repeatBytes = 0;   // of those, by the repeat records
    std::size_t reach = 0;         // the end of the furthest record
    bool sized = false;            // a size after "EOF" set the image's size
    Refusal refusal;  // refuses nothing when the patch could be read whole; else where it is damaged
};

// The image with every record of the patch written into it, in order;
// records beyond the end grow it, with zeros in any gap, and a size after
// "EOF" cuts or grows it to that size. A patch that does not begin with
// "PATCH", that ends inside a record or before "EOF", that has a repeat
// record of no bytes, or anything but a size after "EOF", is refused whole.
Applied applyPatch(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch);

}  // namespace formats::patch::ips

namespace formats::patch {

// The format's row of the table in PatchFormats.h.
extern const PatchFormat kIpsFormat;

}  // namespace formats::patch
