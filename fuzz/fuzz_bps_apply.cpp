// Feeds arbitrary patches to the BPS reader, and arbitrary pairs of files to
// the BPS maker. A patch applied either gives a target of the size and
// CRC-32 it names or is refused with a message and nothing made, and
// describe agrees with it; a patch that was made gives its target back.
//
// Input: a mode byte, a source length, the source, then the rest. Mode bit 0
// writes the right source CRC-32 and patch CRC-32 into the rest's footer
// before applying it, so that the actions are read rather than stopped at
// the checksums; bit 1 takes the rest as a target to make a patch of.

#include "formats/patch/BpsEncoder.h"
#include "formats/patch/BpsPatch.h"
#include "formats/patch/Crc32.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) bytes[at++] = static_cast<std::uint8_t>(value >> shift);
}

// A few bytes of target copy can write a target of 16 MiB; patches that
// claim more than this are only described, so that each run stays short and
// the fuzzer tries many patches. The reader's steps do not depend on the size.
constexpr std::uint64_t kMostAppliedTarget = 64 * 1024;

void checkApply(const Bytes& source, const Bytes& patch, std::string_view input)
{
    const formats::patch::bps::Description described = formats::patch::bps::describe(patch);
    if (described.ok() && described.header.targetSize > kMostAppliedTarget) return;
    const formats::patch::bps::Applied applied = formats::patch::bps::applyPatch(source, patch);
    if (!applied.ok()) {
        fuzzCheck(applied.target.empty(), "a refused patch makes nothing", input);
        fuzzCheck(static_cast<bool>(applied.refusal), "a refused patch says why", input);
        using formats::patch::bps::Check;
        if (applied.check == Check::sourceSize || applied.check == Check::sourceCrc) {
            // Apply stops at the source; describe goes on to the actions.
            const Check c = described.check;
            fuzzCheck(c != Check::notBps && c != Check::patchCrc && c != Check::targetTooLarge &&
                          c != Check::metadataPastEnd,
                      "a patch refused for its source has a sound header", input);
        } else if (applied.check == Check::targetCrc) {
            fuzzCheck(described.ok(), "a patch refused for its target's CRC-32 is sound", input);
        } else {
            fuzzCheck(described.check == applied.check && described.refusal == applied.refusal,
                      "describe refuses what apply refuses without the source, in the same words", input);
        }
        fuzzCheck(described.ok() || described.actions.empty(), "a refused description lists no actions", input);
        return;
    }
    fuzzCheck(!applied.refusal, "an applied patch has no refusal", input);
    fuzzCheck(described.ok(), "describe reads a patch that applies", input);
    fuzzCheck(applied.target.size() == described.header.targetSize, "the target has the size the patch names", input);
    fuzzCheck(formats::patch::crc32(applied.target) == described.header.targetCrc, "the target has the CRC-32 the patch names",
              input);
    fuzzCheck(source.size() == described.header.sourceSize, "the source has the size the patch names", input);
    fuzzCheck(std::accumulate(described.bytes.begin(), described.bytes.end(), std::uint64_t{0}) ==
                  described.header.targetSize,
              "the actions write the whole target", input);
    for (const auto& action : described.actions) {
        if (action.action == formats::patch::bps::Action::targetRead) {
            fuzzCheck(std::equal(patch.begin() + static_cast<std::ptrdiff_t>(action.from),
                                 patch.begin() + static_cast<std::ptrdiff_t>(action.from + action.length),
                                 applied.target.begin() + static_cast<std::ptrdiff_t>(action.targetOffset)),
                      "a target read writes the patch's bytes", input);
        } else if (action.action != formats::patch::bps::Action::targetCopy) {
            fuzzCheck(std::equal(source.begin() + static_cast<std::ptrdiff_t>(action.from),
                                 source.begin() + static_cast<std::ptrdiff_t>(action.from + action.length),
                                 applied.target.begin() + static_cast<std::ptrdiff_t>(action.targetOffset)),
                      "a source read or copy writes the source's bytes", input);
        }
    }
}

void checkRoundTrip(const Bytes& source, const Bytes& target, std::string_view input)
{
    const formats::patch::bps::Made made = formats::patch::bps::makePatch(source, target);
    fuzzCheck(!made.refusal, "a patch of small files is made", input);
    const formats::patch::bps::Applied applied = formats::patch::bps::applyPatch(source, made.patch);
    fuzzCheck(applied.ok(), "a made patch applies", input);
    fuzzCheck(applied.target == target, "a made patch gives its target back", input);
    // A patch holds at most the target whole in target reads, one number
    // per 128 bytes or part, and the header and footer.
    fuzzCheck(made.patch.size() <= target.size() + 4 * (target.size() / 128 + 1) + 40,
              "a made patch is never much larger than its target", input);
    checkApply(source, made.patch, input);
    if (!source.empty()) {
        Bytes other = source;
        other[other.size() / 2] ^= 0x01;
        fuzzCheck(formats::patch::bps::applyPatch(other, made.patch).check == formats::patch::bps::Check::sourceCrc,
                  "a made patch refuses a source with another byte", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    const std::size_t sourceSize = std::min<std::size_t>(data[1], size - 2);
    const Bytes source(data + 2, data + 2 + sourceSize);
    Bytes rest(data + 2 + sourceSize, data + size);

    if (mode & 2) {
        checkRoundTrip(source, rest, input);
        return 0;
    }
    if ((mode & 1) && rest.size() >= formats::patch::bps::kSmallestPatch) {
        putLe32(rest, rest.size() - 12, formats::patch::crc32(source));
        putLe32(rest, rest.size() - 4, formats::patch::crc32(std::span<const std::uint8_t>(rest).first(rest.size() - 4)));
    }
    checkApply(source, rest, input);
    return 0;
}
