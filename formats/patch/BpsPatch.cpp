#include "formats/patch/BpsPatch.h"

#include "formats/patch/BpsEncoder.h"
#include "formats/patch/Crc32.h"

#include "core/NumberText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

namespace formats::patch::bps {

namespace {

// The CRC-32s of the source, the target and the patch, four bytes each, end the patch in that
// order.
constexpr std::size_t kFooter = 12;

std::string crcText(std::uint32_t crc)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x00000000";
    // Filled from the right, four bits a digit: the lowest go to text[9], so 0x1A becomes
    // "0x0000001A".
    for (int digit = 0; digit < 8; ++digit) {
        text[9 - static_cast<std::size_t>(digit)] = kDigits[crc >> (4 * digit) & 0xF];
    }
    return text;
}

std::string count(std::uint64_t value) { return std::to_string(value); }

std::string bytesText(std::uint64_t value) { return count(value) + (value == 1 ? " byte" : " bytes"); }

std::uint32_t le32At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Each byte is widened first: shifted as an int, a top byte of 0x80 or more would reach the
    // sign bit.
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// Reads a patch's parts in order, each with its bounds checked; the first
// failed check is kept, with its refusal.
class PatchReader {
public:
    explicit PatchReader(std::span<const std::uint8_t> patch) : patch_(patch) {}

    Check failed() const { return failed_; }
    Refusal takeRefusal() { return std::move(refusal_); }
    const Header& header() const { return header_; }

    bool refuse(Check check, std::string why)
    {
        failed_ = check;
        refusal_ = {{}, std::move(why)};
        return false;
    }

    // The magic, the patch CRC-32 and the three numbers of the header, and
    // the target size against the limit.
    bool readHeader()
    {
        if (patch_.size() < kSmallestPatch) {
            return refuse(Check::notBps, "the patch is " + count(patch_.size()) + " bytes, shorter than the " +
                                               count(kSmallestPatch) + " of the smallest BPS patch");
        }
        if (!std::equal(kMagic.begin(), kMagic.end(), patch_.begin())) {
            return refuse(Check::notBps, "the patch is not a " + std::string(kName) +
                                               " patch: it does not begin with \"" + std::string(kMagic) + "\"");
        }
        const std::size_t footer = patch_.size() - kFooter;
        header_.sourceCrc = le32At(patch_, footer);
        header_.targetCrc = le32At(patch_, footer + 4);
        header_.patchCrc = le32At(patch_, footer + 8);
        const std::uint32_t actual = crc32(patch_.first(footer + 8));
        if (actual != header_.patchCrc) {
            return refuse(Check::patchCrc, "the patch's bytes give CRC-32 " + crcText(actual) +
                                                 ", but its last four say " + crcText(header_.patchCrc) +
                                                 ": the patch is damaged or cut");
        }
        end_ = footer;
        at_ = kMagic.size();
        if (!number(header_.sourceSize, "the source size") || !number(header_.targetSize, "the target size") ||
            !number(header_.metadataSize, "the metadata size")) {
            return false;
        }
        if (header_.targetSize > kMostSize) {
            return refuse(Check::targetTooLarge, "the patch makes a target of " + count(header_.targetSize) +
                                                       " bytes, more than the " + count(kMostSize) +
                                                       " bytes of the largest ROM");
        }
        if (header_.metadataSize > end_ - at_) {
            return refuse(Check::metadataPastEnd, "the metadata at byte " + count(at_) + " is " +
                                                        count(header_.metadataSize) + " bytes, but only " +
                                                        count(end_ - at_) + " come before the CRC-32s");
        }
        at_ += static_cast<std::size_t>(header_.metadataSize);
        return true;
    }

    // Every action in turn, each checked against the sizes and what is
    // written so far, handed to sink.write(action, where its number begins,
    // the first byte it reads, length); then that the whole target was
    // written. The first byte read is of the source for a source read or
    // copy, of the patch for a target read, of the target for a target copy.
    template <typename Sink>
    bool readActions(Sink& sink)
    {
        const std::uint64_t sourceSize = header_.sourceSize;
        const std::uint64_t targetSize = header_.targetSize;
        std::uint64_t written = 0;
        std::uint64_t sourceAt = 0;
        std::uint64_t targetAt = 0;
        std::uint64_t index = 0;
        while (at_ < end_) {
            ++index;
            const std::size_t start = at_;
            const std::string where = "action " + count(index) + " at byte " + count(start);
            std::uint64_t value = 0;
            if (!number(value, where)) return false;
            const auto action = static_cast<Action>(value & 3);
            const std::uint64_t length = (value >> 2) + 1;
            const std::string what = where + " (" + std::string(actionName(action)) + " of " + bytesText(length) + ")";
            if (length > targetSize - written) {
                return refuse(Check::pastTarget, what + " writes target bytes " + count(written) + " to " +
                                                       count(written + length - 1) + ", past its end of " +
                                                       count(targetSize) + " bytes");
            }
            switch (action) {
            case Action::sourceRead:
                if (written + length > sourceSize) {
                    return refuse(Check::pastSource, what + " reads source bytes " + count(written) + " to " +
                                                           count(written + length - 1) + ", past its end of " +
                                                           count(sourceSize) + " bytes");
                }
                sink.write(action, start, written, length);
                break;
            case Action::targetRead:
                if (length > end_ - at_) {
                    return refuse(Check::dataPastEnd, what + " holds more bytes than the " + count(end_ - at_) +
                                                            " left before the CRC-32s");
                }
                sink.write(action, start, at_, length);
                at_ += static_cast<std::size_t>(length);
                break;
            case Action::sourceCopy: {
                std::uint64_t from = 0;
                if (!moved(sourceAt, sourceSize, "source", what, from)) return false;
                if (length > sourceSize - from) {
                    return refuse(Check::pastSource, what + " reads source bytes " + count(from) + " to " +
                                                           count(from + length - 1) + ", past its end of " +
                                                           count(sourceSize) + " bytes");
                }
                sink.write(action, start, from, length);
                sourceAt = from + length;
                break;
            }
            case Action::targetCopy: {
                std::uint64_t from = 0;
                if (!moved(targetAt, written, "target", what, from)) return false;
                sink.write(action, start, from, length);
                targetAt = from + length;
                break;
            }
            }
            written += length;
        }
        if (written != targetSize) {
            return refuse(Check::targetShort, "the actions end at byte " + count(end_) + " having written " +
                                                    count(written) + " of the target's " + count(targetSize) +
                                                    " bytes");
        }
        return true;
    }

private:
    // One number at the read place; what names it in a refusal.
    bool number(std::uint64_t& value, const std::string& what)
    {
        const std::size_t start = at_;
        std::uint64_t result = 0;
        std::uint64_t shift = 1;
        while (true) {
            if (at_ >= end_) {
                return refuse(Check::badNumber, what + ": the number at byte " + count(start) +
                                                      " runs into the CRC-32s at byte " + count(end_));
            }
            const std::uint8_t byte = patch_[at_++];
            std::uint64_t part = 0;
            if (__builtin_mul_overflow(std::uint64_t{byte & 0x7Fu}, shift, &part) ||
                __builtin_add_overflow(result, part, &result)) {
                return tooLarge(what, start);
            }
            if (byte & 0x80) break;
            if (shift > std::numeric_limits<std::uint64_t>::max() >> 7) return tooLarge(what, start);
            shift <<= 7;
            if (__builtin_add_overflow(result, shift, &result)) return tooLarge(what, start);
        }
        value = result;
        return true;
    }

    bool tooLarge(const std::string& what, std::size_t start)
    {
        return refuse(Check::badNumber, what + ": the number at byte " + count(start) + " does not fit in 64 bits");
    }

    // A copy's signed distance read and applied to at, which must stay
    // inside [0, limit): the source's size, or what is written of the target.
    bool moved(std::uint64_t at, std::uint64_t limit, std::string_view side, const std::string& what, std::uint64_t& to)
    {
        std::uint64_t value = 0;
        if (!number(value, what + ", its distance")) return false;
        const std::uint64_t distance = value >> 1;
        const bool back = value & 1;
        const std::string by = " moves the " + std::string(side) + " position " + (back ? "back" : "on") + " by " +
                               count(distance) + " from " + count(at);
        const Check check = side == "source" ? Check::pastSource : Check::beforeWritten;
        if (back && distance > at) {
            return refuse(check, what + by + ", before the " + std::string(side) + "'s start");
        }
        // at never passes limit: every copy ends inside what it may read.
        if (back ? at - distance >= limit : distance >= limit - at) {
            if (side == "source") {
                return refuse(check, what + by + ", to or past the source's end of " + count(limit) + " bytes");
            }
            return refuse(check, what + by + ", to or past the " + count(limit) + " target bytes written so far");
        }
        to = back ? at - distance : at + distance;
        return true;
    }

    std::span<const std::uint8_t> patch_;
    Header header_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    Check failed_ = Check::none;
    Refusal refusal_;
};

// The sink that builds the target. It copies without checks, so it must be fed by readActions,
// with a source as long as the header says.
class TargetWriter {
public:
    TargetWriter(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch, std::uint64_t size)
        : source_(source), patch_(patch)
    {
        // Bounded by the size checks; a target copy can make much from few
        // patch bytes, so the rest grows as the actions write it.
        target_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, source.size() + patch.size())));
    }

    void write(Action action, std::size_t, std::uint64_t from, std::uint64_t length)
    {
        const std::size_t written = target_.size();
        target_.resize(written + static_cast<std::size_t>(length));
        // Taken after the resize, which may move the bytes to new memory.
        std::uint8_t* out = target_.data() + written;
        switch (action) {
        case Action::sourceRead:
        case Action::sourceCopy:
            std::memcpy(out, source_.data() + from, static_cast<std::size_t>(length));
            break;
        case Action::targetRead:
            std::memcpy(out, patch_.data() + from, static_cast<std::size_t>(length));
            break;
        case Action::targetCopy: {
            // Byte by byte and forward, so that a run that reaches into its
            // own output repeats what it has just written.
            const std::uint8_t* in = target_.data() + from;
            for (std::uint64_t i = 0; i < length; ++i) out[i] = in[i];
            break;
        }
        }
    }

    std::vector<std::uint8_t> take() { return std::move(target_); }

private:
    std::span<const std::uint8_t> source_;
    std::span<const std::uint8_t> patch_;
    std::vector<std::uint8_t> target_;
};

// The sink that describes: it copies no bytes, so it needs no source and counts for itself how
// much is written. The list stops at kMostListedActions, while counts and bytes go on to the end.
class BriefWriter {
public:
    explicit BriefWriter(Description& description) : description_(description) {}

    void write(Action action, std::size_t patchOffset, std::uint64_t from, std::uint64_t length)
    {
        if (description_.actions.size() < kMostListedActions) {
            description_.actions.push_back({action, patchOffset, written_, length, from});
        }
        ++description_.counts[static_cast<std::size_t>(action)];
        description_.bytes[static_cast<std::size_t>(action)] += length;
        written_ += length;
    }

private:
    Description& description_;
    std::uint64_t written_ = 0;
};

}  // namespace


std::string_view actionName(Action action)
{
    switch (action) {
    case Action::sourceRead: return "source read";
    case Action::targetRead: return "target read";
    case Action::sourceCopy: return "source copy";
    case Action::targetCopy: return "target copy";
    }
    return "action";
}

std::string_view actionNames(Action action)
{
    switch (action) {
    case Action::sourceRead: return "source reads";
    case Action::targetRead: return "target reads";
    case Action::sourceCopy: return "source copies";
    case Action::targetCopy: return "target copies";
    }
    return "actions";
}

Applied applyPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch)
{
    Applied applied;
    PatchReader reader(patch);
    const auto refused = [&]() {
        applied.check = reader.failed();
        applied.refusal = reader.takeRefusal();
        return std::move(applied);
    };
    if (!reader.readHeader()) return refused();
    const Header& header = reader.header();
    applied.madeForSize = header.sourceSize;
    applied.madeForCrc = header.sourceCrc;
    if (header.sourceSize != source.size()) {
        reader.refuse(Check::sourceSize, "the patch was made for a source of " + count(header.sourceSize) +
                                               " bytes; this one has " + count(source.size()));
        return refused();
    }
    const std::uint32_t sourceCrc = crc32(source);
    applied.givenCrc = sourceCrc;
    if (sourceCrc != header.sourceCrc) {
        reader.refuse(Check::sourceCrc, "the patch was made for a source of CRC-32 " + crcText(header.sourceCrc) +
                                              "; this one has " + crcText(sourceCrc));
        return refused();
    }
    TargetWriter writer(source, patch, header.targetSize);
    if (!reader.readActions(writer)) return refused();
    std::vector<std::uint8_t> target = writer.take();
    const std::uint32_t targetCrc = crc32(target);
    if (targetCrc != header.targetCrc) {
        reader.refuse(Check::targetCrc, "the target made has CRC-32 " + crcText(targetCrc) + ", but the patch says " +
                                              crcText(header.targetCrc));
        return refused();
    }
    applied.target = std::move(target);
    return applied;
}

Description describe(std::span<const std::uint8_t> patch)
{
    Description description;
    PatchReader reader(patch);
    const auto refused = [&]() {
        description.actions.clear();
        description.counts = {};
        description.bytes = {};
        description.check = reader.failed();
        description.refusal = reader.takeRefusal();
        return std::move(description);
    };
    if (!reader.readHeader()) return refused();
    description.header = reader.header();
    BriefWriter writer(description);
    if (!reader.readActions(writer)) return refused();
    return description;
}

}  // namespace formats::patch::bps

// The row of the table of patch formats.

namespace formats::patch {

namespace {

PatchMade makeBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    bps::Made made = bps::makePatch(source, target);
    return {std::move(made.patch), std::move(made.refusal)};
}

PatchApplied applyBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch)
{
    bps::Applied applied = bps::applyPatch(source, patch);
    if (applied.check == bps::Check::sourceSize) {
        return {{}, {}, std::move(applied.refusal),
                SourceMismatch{countedSteps(applied.madeForSize, "byte"), std::to_string(source.size())}};
    }
    if (applied.check == bps::Check::sourceCrc) {
        return {{}, {}, std::move(applied.refusal),
                SourceMismatch{"CRC-32 " + modCore::hexNumber(applied.madeForCrc, 8),
                               modCore::hexNumber(applied.givenCrc, 8)}};
    }
    if (!applied.ok()) {
        return {{}, {}, std::move(applied.refusal), {}};
    }
    const bps::Description description = bps::describe(patch);
    std::size_t actions = 0;
    for (const std::size_t count : description.counts) {
        actions += count;
    }
    return {std::move(applied.target), countedSteps(actions, "action") + " applied", {}, {}};
}

PatchDescription describeBps(std::span<const std::uint8_t> patch)
{
    const bps::Description read = bps::describe(patch);
    PatchDescription description;
    description.stepName = "action";
    if (!read.ok()) {
        description.refusal = read.refusal;
        return description;
    }
    description.sourceSize = read.header.sourceSize;
    description.targetSize = read.header.targetSize;
    description.sourceCrc = read.header.sourceCrc;
    description.targetCrc = read.header.targetCrc;
    description.patchCrc = read.header.patchCrc;
    for (const bps::ActionBrief& action : read.actions) {
        const bool copy = action.action == bps::Action::sourceCopy || action.action == bps::Action::targetCopy;
        description.listed.push_back({bps::actionName(action.action), action.patchOffset, action.targetOffset,
                                      action.length, copy ? std::optional(action.from) : std::nullopt});
    }
    for (std::size_t kind = 0; kind < read.counts.size(); ++kind) {
        description.steps += read.counts[kind];
        const auto action = static_cast<bps::Action>(kind);
        description.totals.push_back({bps::actionName(action), bps::actionName(action), bps::actionNames(action),
                                      read.counts[kind], read.bytes[kind]});
    }
    return description;
}

}  // namespace

extern const PatchFormat kBpsFormat{
    .name = bps::kName,
    .magic = bps::kMagic,
    .takesOtherFiles = false,
    .checksSource = true,
    .option = "--bps",
    .madeHelp = "a BPS patch: the sizes, the whole difference as actions that read the source in place, hold new "
                "bytes, or copy bytes from elsewhere in the source or from earlier in the target, and the CRC-32s "
                "of the source, the target and the patch, so that it is applied to ROM_A alone.",
    .appliedHelp = "A BPS patch's own CRC-32 is checked first; it is then applied only to the ROM it was made for, "
                   "by its size and CRC-32 (a message gives both values), every action is checked to stay inside "
                   "the source, the target and the patch, and the ROM it makes is checked by its CRC-32 before OUT "
                   "is made; a damaged patch is refused with the action and byte where it fails.",
    .describedHelp = "the source's and the target's sizes and CRC-32s and the patch's own CRC-32",
    .make = makeBps,
    .apply = applyBps,
    .describe = describeBps,
};

}  // namespace formats::patch
