#include "formats/patch/IpsPatch.h"

#include <algorithm>
#include <string_view>

namespace formats::patch::ips {

namespace {

constexpr std::string_view kHeader = "PATCH";
constexpr std::string_view kEnd = "EOF";

// A new record header costs five bytes, so runs of equal bytes closer than
// that go in one record, and a repeat record (eight bytes) pays only for a
// run longer than it and the record header it may cut in two.
constexpr std::size_t kRecordHeader = 5;
// A run of 14 left in a plain record costs 14 bytes; cut out, it costs 8 for the repeat record and
// 5 for the header of the plain record that resumes, 13 in all, so 14 is the first length that
// saves a byte.
constexpr std::size_t kShortestRepeat = 14;

// Highest byte first: 0x012345 in 3 bytes goes out as 01 23 45. Bits above the given count are
// dropped, so the range is the caller's to check.
void putNumber(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift & 0xFF));
    }
}

// Does no bounds check: the caller must know that at + count lies within the bytes.
std::uint32_t numberAt(std::span<const std::uint8_t> bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// A half-open range of offsets into the new file. With repeat set all its bytes are equal, so the
// writer stores just the first of a piece.
struct Segment {
    std::size_t start = 0;
    std::size_t end = 0;
    bool repeat = false;
};

class PatchWriter {
public:
    explicit PatchWriter(std::span<const std::uint8_t> after) : after_(after)
    {
        made_.patch.assign(kHeader.begin(), kHeader.end());
    }

    // Writes [start, end) as records of at most 65,535 bytes. A record that
    // would start at the "EOF" offset starts one byte earlier: for a plain
    // record that byte is the new file's own, for a repeat record it is one
    // more of the same (the first piece of a repeat never starts there).
    bool write(const Segment& segment)
    {
        std::size_t at = segment.start;
        while (at < segment.end) {
            const std::size_t start = static_cast<std::int64_t>(at) == kEofOffset ? at - 1 : at;
            const std::size_t length = std::min(segment.end - start, kMostRecordBytes);
            if (static_cast<std::int64_t>(start) > kMostOffset) {
                made_.refusal.why = "byte " + std::to_string(start) +
                                    " differs, beyond the last offset an IPS patch can name (16777215)";
                return false;
            }
            putNumber(made_.patch, static_cast<std::uint32_t>(start), 3);
            if (segment.repeat) {
                putNumber(made_.patch, 0, 2);
                putNumber(made_.patch, static_cast<std::uint32_t>(length), 2);
                made_.patch.push_back(after_[start]);
            } else {
                putNumber(made_.patch, static_cast<std::uint32_t>(length), 2);
                made_.patch.insert(made_.patch.end(), after_.begin() + static_cast<std::ptrdiff_t>(start),
                                   after_.begin() + static_cast<std::ptrdiff_t>(start + length));
            }
            ++made_.records;
            at = start + length;
        }
        return true;
    }

    Made finish(std::size_t beforeSize)
    {
        made_.patch.insert(made_.patch.end(), kEnd.begin(), kEnd.end());
        if (after_.size() < beforeSize) {
            if (static_cast<std::int64_t>(after_.size()) > kMostOffset) {
                made_.refusal.why = "the new size, " + std::to_string(after_.size()) +
                                    " bytes, is more than an IPS patch can give (16777215)";
            }
            putNumber(made_.patch, static_cast<std::uint32_t>(after_.size()), 3);
        }
        return std::move(made_);
    }

private:
    std::span<const std::uint8_t> after_;
    Made made_;
};

// [start, end) split into plain segments and repeats of one byte.
std::vector<Segment> segmentsOf(std::span<const std::uint8_t> after, std::size_t start, std::size_t end)
{
    std::vector<Segment> segments;
    std::size_t plainStart = start;
    std::size_t at = start;
    while (at < end) {
        std::size_t runEnd = at + 1;
        while (runEnd < end && after[runEnd] == after[at]) {
            ++runEnd;
        }
        // A repeat never begins at the "EOF" offset: that byte stays plain.
        const std::size_t repeatStart = static_cast<std::int64_t>(at) == kEofOffset ? at + 1 : at;
        // If bytes 0 to 2 vary, 3 to 22 are zero and 23 and 24 vary, the segments are plain [0,
        // 3), repeat [3, 23) and plain [23, 25). A run of 14 that starts at 0x454F46 has 13 left
        // after its first byte and stays plain.
        if (runEnd >= repeatStart && runEnd - repeatStart >= kShortestRepeat) {
            if (plainStart < repeatStart) {
                segments.push_back({plainStart, repeatStart, false});
            }
            segments.push_back({repeatStart, runEnd, true});
            plainStart = runEnd;
        }
        at = runEnd;
    }
    if (plainStart < end) {
        segments.push_back({plainStart, end, false});
    }
    return segments;
}

}  // namespace

Made makePatch(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after)
{
    PatchWriter writer(after);
    // Bytes past the old file's end count as different even when zero; otherwise a file grown by
    // zeros alone would come out too short.
    const auto differs = [&](std::size_t at) { return at >= before.size() || before[at] != after[at]; };
    std::size_t at = 0;
    while (at < after.size()) {
        if (!differs(at)) {
            ++at;
            continue;
        }
        // A difference run ends at the first stretch of equal bytes long
        // enough to be worth a new record header.
        const std::size_t start = at;
        std::size_t end = at + 1;
        std::size_t equal = 0;
        // With bytes 10 and 15 different and 11 to 14 equal, the run is [10, 16). If 15 is equal
        // too, the fifth equal byte stops the scan and the run is [10, 11), as end moves only on a
        // difference.
        for (std::size_t next = end; next < after.size() && equal < kRecordHeader; ++next) {
            if (differs(next)) {
                end = next + 1;
                equal = 0;
            } else {
                ++equal;
            }
        }
        for (const Segment& segment : segmentsOf(after, start, end)) {
            if (!writer.write(segment)) {
                // The records so far are still closed with the end marker, but problem is already
                // set.
                return writer.finish(before.size());
            }
        }
        at = end;
    }
    return writer.finish(before.size());
}

Applied applyPatch(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch)
{
    Applied applied;
    const auto damaged = [&applied](std::string why) {
        applied.image.clear();
        applied.records = 0;
        applied.listed.clear();
        applied.repeatRecords = 0;
        applied.bytesWritten = 0;
        applied.repeatBytes = 0;
        applied.reach = 0;
        applied.refusal.why = std::move(why);
        return std::move(applied);
    };
    if (patch.size() < kHeader.size() || !std::equal(kHeader.begin(), kHeader.end(), patch.begin())) {
        return damaged("it does not begin with \"PATCH\", so it is no IPS patch");
    }
    applied.image.assign(image.begin(), image.end());
    std::size_t at = kHeader.size();
    while (true) {
        const std::size_t start = at;
        const std::string record = "record " + std::to_string(applied.records + 1) + " (at byte " +
                                   std::to_string(at) + ")";
        if (patch.size() - at < 3) {
            return damaged("it ends at byte " + std::to_string(patch.size()) + " without its end marker \"EOF\"");
        }
        if (std::equal(kEnd.begin(), kEnd.end(), patch.begin() + static_cast<std::ptrdiff_t>(at))) {
            at += 3;
            break;
        }
        const std::size_t offset = numberAt(patch, at, 3);
        if (patch.size() - at < 5) {
            return damaged("it ends inside " + record);
        }
        std::size_t length = numberAt(patch, at + 3, 2);
        at += 5;
        const bool repeat = length == 0;
        if (repeat) {
            if (patch.size() - at < 3) {
                return damaged("it ends inside " + record);
            }
            length = numberAt(patch, at, 2);
            if (length == 0) {
                return damaged(record + " repeats a byte no times");
            }
        } else if (patch.size() - at < length) {
            return damaged(record + " needs " + std::to_string(length) + " bytes, but the patch ends after " +
                           std::to_string(patch.size() - at));
        }
        if (applied.image.size() < offset + length) {
            applied.image.resize(offset + length, 0);
        }
        if (repeat) {
            std::fill_n(applied.image.begin() + static_cast<std::ptrdiff_t>(offset), length, patch[at + 2]);
            at += 3;
        } else {
            std::copy_n(patch.begin() + static_cast<std::ptrdiff_t>(at), length,
                        applied.image.begin() + static_cast<std::ptrdiff_t>(offset));
            at += length;
        }
        if (applied.listed.size() < kMostListedRecords) {
            applied.listed.push_back({start, offset, length, repeat});
        }
        applied.repeatRecords += repeat ? 1 : 0;
        applied.bytesWritten += length;
        applied.repeatBytes += repeat ? length : 0;
        applied.reach = std::max(applied.reach, offset + length);
        ++applied.records;
    }
    const std::size_t rest = patch.size() - at;
    if (rest == 3) {
        applied.image.resize(numberAt(patch, at, 3), 0);
        applied.sized = true;
    } else if (rest != 0) {
        return damaged("it has " + std::to_string(rest) +
                       " bytes after its end marker \"EOF\", where only a three-byte size may stand");
    }
    return applied;
}

}  // namespace formats::patch::ips

// The row of the table of patch formats.

namespace formats::patch {

namespace {

PatchMade makeIps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    ips::Made made = ips::makePatch(source, target);
    return {std::move(made.patch), std::move(made.refusal)};
}

PatchApplied applyIps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch)
{
    ips::Applied applied = ips::applyPatch(source, patch);
    return {std::move(applied.image), countedSteps(applied.records, "record") + " applied", std::move(applied.refusal), {}};
}

// An IPS patch names no source, so it is described by what it makes of an
// empty one: its records, how far they reach, and the size after "EOF".
PatchDescription describeIps(std::span<const std::uint8_t> patch)
{
    const ips::Applied applied = ips::applyPatch({}, patch);
    PatchDescription description;
    description.stepName = "record";
    if (applied.refusal) {
        description.refusal = applied.refusal;
        return description;
    }
    if (applied.sized) {
        description.targetSize = applied.image.size();
        description.sizeOrigin = "set after \"EOF\"";
    }
    description.reach = applied.reach;
    description.steps = applied.records;
    for (const ips::Record& record : applied.listed) {
        description.listed.push_back(
            {record.repeat ? "repeat record" : "record", record.patchOffset, record.offset, record.length, {}});
    }
    description.totals = {{"record", "plain record", "plain records", applied.records - applied.repeatRecords,
                           applied.bytesWritten - applied.repeatBytes},
                          {"repeat record", "repeat record", "repeat records", applied.repeatRecords,
                           applied.repeatBytes}};
    return description;
}

}  // namespace

// The format taken for a file that begins with no format's magic: IPS
// patches begin with a word, not a signature, so that it is refused in IPS's
// words.
extern const PatchFormat kIpsFormat{
    .name = "IPS",
    .magic = ips::kHeader,
    .takesOtherFiles = true,
    .checksSource = false,
    .option = "--ips",
    .madeHelp = "an IPS patch that turns ROM_A into ROM_B: every byte that differs, not only the catalogue's, "
                "and the size. No record starts at the offset 0x454F46, which would read as the end marker "
                "\"EOF\", none holds more than 65,535 bytes, and long runs of one byte value are written as "
                "repeat records.",
    .appliedHelp = "An IPS patch is read whole and checked first: one that does not begin with \"PATCH\", ends "
                   "inside a record or before its end marker \"EOF\", or has anything but a three-byte size after "
                   "it, is refused with where it is damaged, and nothing is written. Records beyond the end of the "
                   "ROM grow the copy, with zeros in any gap; a size after \"EOF\" gives the copy that size.",
    .describedHelp = "how far into the file the records reach and the size set after \"EOF\", if any",
    .make = makeIps,
    .apply = applyIps,
    .describe = describeIps,
};

}  // namespace formats::patch
