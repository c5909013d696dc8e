// Feeds arbitrary patches to what patch-info prints from: the row of the
// patch table its first bytes pick, and its describe(). The description is
// checked against a plain reading and counting of the patch written here:
// for IPS the records (plain and repeat, what each writes and where), how
// far they reach and the size after "EOF"; for BPS the header's sizes and
// the three CRC-32s (the patch's own computed here bit by bit), and every
// action with its bounds against those sizes, counted by kind with the bytes
// each kind writes. A patch the plain reading finds damaged is refused with
// a message shown escaped; any other is described, the first 10,000 steps
// listed in patch order and all of them counted.
//
// Input: the first byte chooses how the rest is taken: as the patch itself;
// after "BPS1", with the patch CRC-32 that the bytes call for put after
// them (so that the actions are reached, which a damaged CRC-32 stops);
// after "PATCH"; or, after a count byte, as IPS records repeated many times
// between "PATCH" and "EOF", so that a patch has more steps than are listed.

#include "formats/patch/PatchFormats.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

using formats::patch::PatchDescription;
using formats::patch::PatchStep;

constexpr std::size_t kMostListed = 10000;

std::uint32_t plainCrc32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct Step {
    std::string_view kind;
    std::uint64_t patchOffset = 0;
    std::uint64_t targetOffset = 0;
    std::uint64_t length = 0;
    std::optional<std::uint64_t> from;
};

struct Plain {
    std::optional<std::uint64_t> sourceSize;
    std::optional<std::uint64_t> targetSize;
    std::optional<std::uint64_t> reach;
    std::optional<std::uint32_t> sourceCrc;
    std::optional<std::uint32_t> targetCrc;
    std::optional<std::uint32_t> patchCrc;
    std::vector<Step> steps;  // every one
};

std::uint64_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// "PATCH"; records (3-byte offset, 2-byte length and that many bytes, or
// length 0, a 2-byte count that is not 0 and a byte); "EOF"; then nothing
// or a 3-byte size.
std::optional<Plain> plainIps(std::span<const std::uint8_t> patch)
{
    const std::string_view text(reinterpret_cast<const char*>(patch.data()), patch.size());
    if (!text.starts_with("PATCH")) return std::nullopt;
    Plain plain;
    std::uint64_t reach = 0;
    std::size_t at = 5;
    for (;;) {
        if (patch.size() - at < 3) return std::nullopt;
        if (text.substr(at, 3) == "EOF") break;
        if (patch.size() - at < 5) return std::nullopt;
        Step step{"record", at, bigEndian(patch, at, 3), bigEndian(patch, at + 3, 2), std::nullopt};
        at += 5;
        if (step.length == 0) {
            if (patch.size() - at < 3) return std::nullopt;
            step.kind = "repeat record";
            step.length = bigEndian(patch, at, 2);
            if (step.length == 0) return std::nullopt;
            at += 3;
        } else {
            if (patch.size() - at < step.length) return std::nullopt;
            at += step.length;
        }
        reach = std::max(reach, step.targetOffset + step.length);
        plain.steps.push_back(step);
    }
    at += 3;
    if (patch.size() - at == 3) {
        plain.targetSize = bigEndian(patch, at, 3);
    } else if (patch.size() != at) {
        return std::nullopt;
    }
    plain.reach = reach;
    return plain;
}

// "BPS1", the source, target and metadata sizes, the metadata, the actions,
// then the CRC-32s of source, target and patch, little-endian; a number is
// seven bits a byte, low first, the last byte's top bit set, and each byte
// that goes on adds one more of its weight. A target of more than 16 MiB is
// refused, as every action out of bounds: writing past the target, reading
// past the source, a target read past the actions, a copy's place before
// the start or at or past the source's end or the target written so far;
// and the actions must write the whole target.
std::optional<Plain> plainBps(std::span<const std::uint8_t> patch)
{
    if (patch.size() < 19 || std::string_view(reinterpret_cast<const char*>(patch.data()), 4) != "BPS1") {
        return std::nullopt;
    }
    const std::size_t end = patch.size() - 12;
    const auto le32 = [&patch](std::size_t at) {
        return static_cast<std::uint32_t>(patch[at] | patch[at + 1] << 8 | patch[at + 2] << 16 |
                                          static_cast<std::uint32_t>(patch[at + 3]) << 24);
    };
    Plain plain;
    plain.sourceCrc = le32(end);
    plain.targetCrc = le32(end + 4);
    plain.patchCrc = le32(end + 8);
    if (plainCrc32(patch.first(patch.size() - 4)) != *plain.patchCrc) return std::nullopt;
    std::size_t at = 4;
    const auto number = [&]() -> std::optional<std::uint64_t> {
        std::uint64_t value = 0;
        std::uint64_t weight = 1;
        for (;;) {
            if (at >= end) return std::nullopt;
            const std::uint8_t byte = patch[at++];
            std::uint64_t part = 0;
            if (__builtin_mul_overflow(std::uint64_t{byte & 0x7Fu}, weight, &part) ||
                __builtin_add_overflow(value, part, &value)) {
                return std::nullopt;
            }
            if ((byte & 0x80) != 0) return value;
            if (__builtin_mul_overflow(weight, std::uint64_t{128}, &weight) || __builtin_add_overflow(value, weight, &value)) {
                return std::nullopt;
            }
        }
    };
    const std::optional<std::uint64_t> sourceSize = number();
    const std::optional<std::uint64_t> targetSize = sourceSize ? number() : std::nullopt;
    const std::optional<std::uint64_t> metadata = targetSize ? number() : std::nullopt;
    if (!metadata || *targetSize > 16 * 1024 * 1024 || *metadata > end - at) return std::nullopt;
    plain.sourceSize = sourceSize;
    plain.targetSize = targetSize;
    at += static_cast<std::size_t>(*metadata);

    constexpr std::array<std::string_view, 4> kKinds = {"source read", "target read", "source copy", "target copy"};
    // What is written never passes the target's size, nor a copy's place
    // the size it reads within, so none of the sums below overflows.
    std::uint64_t written = 0;
    std::uint64_t sourceAt = 0;
    std::uint64_t targetAt = 0;
    while (at < end) {
        const std::size_t start = at;
        const std::optional<std::uint64_t> value = number();
        if (!value) return std::nullopt;
        const unsigned kind = *value & 3;
        const std::uint64_t length = (*value >> 2) + 1;
        if (length > *targetSize - written) return std::nullopt;
        Step step{kKinds[kind], start, written, length, std::nullopt};
        if (kind == 0) {
            if (written + length > *sourceSize) return std::nullopt;
        } else if (kind == 1) {
            if (length > end - at) return std::nullopt;
            at += static_cast<std::size_t>(length);
        } else {
            const std::optional<std::uint64_t> distance = number();
            if (!distance) return std::nullopt;
            std::uint64_t& place = kind == 2 ? sourceAt : targetAt;
            const std::uint64_t limit = kind == 2 ? *sourceSize : written;
            const std::uint64_t by = *distance >> 1;
            const bool back = (*distance & 1) != 0;
            if (back ? by > place || place - by >= limit : by >= limit - place) return std::nullopt;
            const std::uint64_t moved = back ? place - by : place + by;
            if (kind == 2 && length > limit - moved) return std::nullopt;
            step.from = moved;
            place = moved + length;
        }
        plain.steps.push_back(step);
        written += length;
    }
    if (written != *targetSize) return std::nullopt;
    return plain;
}

bool sameStep(const PatchStep& step, const Step& expected)
{
    return step.kind == expected.kind && step.patchOffset == expected.patchOffset &&
           step.targetOffset == expected.targetOffset && step.length == expected.length && step.from == expected.from;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size == 0) return 0;
    std::vector<std::uint8_t> patch;
    switch (data[0] % 4) {
    case 0: patch.assign(data + 1, data + size); break;
    case 1: {
        patch = {'B', 'P', 'S', '1'};
        patch.insert(patch.end(), data + 1, data + size);
        const std::uint32_t crc = plainCrc32(patch);
        for (int shift = 0; shift < 32; shift += 8) patch.push_back(static_cast<std::uint8_t>(crc >> shift));
        break;
    }
    case 2:
        patch = {'P', 'A', 'T', 'C', 'H'};
        patch.insert(patch.end(), data + 1, data + size);
        break;
    default: {
        // Past the 10,000 steps listed: up to 16 bytes of records after the
        // count byte, 64 to 16,384 times over, then "EOF".
        if (size < 2) return 0;
        const std::uint8_t* records = data + 2;
        const std::uint8_t* recordsEnd = data + std::min<std::size_t>(size, 18);
        patch = {'P', 'A', 'T', 'C', 'H'};
        for (std::size_t copy = 0; copy < 64 * (std::size_t{data[1]} + 1); ++copy) patch.insert(patch.end(), records, recordsEnd);
        patch.insert(patch.end(), {'E', 'O', 'F'});
        break;
    }
    }

    const formats::patch::PatchFormat& format = formats::patch::patchFormatOf(patch);
    const bool bps = patch.size() >= 4 && std::string_view(reinterpret_cast<const char*>(patch.data()), 4) == "BPS1";
    fuzzCheck(format.name == (bps ? "BPS" : "IPS"), "a patch is taken for BPS by \"BPS1\", else for IPS", input);
    const PatchDescription description = format.describe(patch);
    const std::optional<Plain> plain = bps ? plainBps(patch) : plainIps(patch);
    if (!plain) {
        fuzzCheck(!description.ok(), "a patch the plain reading finds damaged is refused", input);
        fuzzCheckShown(description.refusal.text(), "a refusal of a patch is shown escaped", input);
        return 0;
    }
    fuzzCheck(description.ok(), "a patch the plain reading takes is described", input);
    fuzzCheck(description.stepName == (bps ? "action" : "record"), "steps are named by the format's word", input);
    fuzzCheck(description.sourceSize == plain->sourceSize && description.targetSize == plain->targetSize &&
                  description.reach == plain->reach,
              "the sizes and the reach are the patch's", input);
    fuzzCheck(description.sourceCrc == plain->sourceCrc && description.targetCrc == plain->targetCrc &&
                  description.patchCrc == plain->patchCrc,
              "the CRC-32s are the patch's", input);
    fuzzCheck(description.steps == plain->steps.size(), "every step is counted", input);
    const std::size_t listed = std::min(plain->steps.size(), kMostListed);
    fuzzCheck(description.listed.size() == listed, "the first 10,000 steps are listed", input);
    for (std::size_t i = 0; i < listed; ++i) {
        fuzzCheck(sameStep(description.listed[i], plain->steps[i]), "each listed step is the patch's, in patch order",
                  input);
    }

    // The totals: a row for every kind of the format, in the format's order.
    const std::vector<std::string_view> kinds =
        bps ? std::vector<std::string_view>{"source read", "target read", "source copy", "target copy"}
            : std::vector<std::string_view>{"record", "repeat record"};
    fuzzCheck(description.totals.size() == kinds.size(), "the totals have a row for each kind", input);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::uint64_t count = 0;
        std::uint64_t bytes = 0;
        for (const Step& step : plain->steps) {
            if (step.kind == kinds[k]) {
                ++count;
                bytes += step.length;
            }
        }
        const formats::patch::PatchTotal& total = description.totals[k];
        fuzzCheck(total.kind == kinds[k] && total.count == count && total.bytes == bytes,
                  "each kind's total counts its steps and the bytes they write", input);
    }
    return 0;
}
