#include "PatchFormats.h"

#include "BpsPatch.h"
#include "IpsPatch.h"
#include "NumberText.h"

#include <algorithm>

namespace formats {

namespace {

std::string counted(std::size_t count, std::string_view one)
{
    return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

PatchMade makeIps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    ips::Made made = ips::makePatch(source, target);
    return {std::move(made.patch), std::move(made.problem)};
}

PatchApplied applyIps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch)
{
    ips::Applied applied = ips::applyPatch(source, patch);
    return {std::move(applied.image), counted(applied.records, "record") + " applied", std::move(applied.problem), {}};
}

// An IPS patch names no source, so it is described by what it makes of an
// empty one: its records, how far they reach, and the size after "EOF".
PatchDescription describeIps(std::span<const std::uint8_t> patch)
{
    const ips::Applied applied = ips::applyPatch({}, patch);
    PatchDescription description;
    description.stepName = "record";
    if (!applied.problem.empty()) {
        description.problem = applied.problem;
        return description;
    }
    if (applied.sized) {
        description.targetSize = applied.image.size();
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

PatchMade makeBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    bps::Made made = bps::makePatch(source, target);
    return {std::move(made.patch), std::move(made.problem)};
}

PatchApplied applyBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch)
{
    bps::Applied applied = bps::applyPatch(source, patch);
    if (applied.refusal == bps::Refusal::sourceSize) {
        return {{}, {}, std::move(applied.problem),
                SourceMismatch{counted(applied.madeForSize, "byte"), std::to_string(source.size())}};
    }
    if (applied.refusal == bps::Refusal::sourceCrc) {
        return {{}, {}, std::move(applied.problem),
                SourceMismatch{"CRC-32 " + modCore::hexNumber(applied.madeForCrc, 8),
                               modCore::hexNumber(applied.givenCrc, 8)}};
    }
    if (!applied.ok()) {
        return {{}, {}, std::move(applied.problem), {}};
    }
    const bps::Description description = bps::describe(patch);
    std::size_t actions = 0;
    for (const std::size_t count : description.counts) {
        actions += count;
    }
    return {std::move(applied.target), counted(actions, "action") + " applied", {}, {}};
}

PatchDescription describeBps(std::span<const std::uint8_t> patch)
{
    const bps::Description read = bps::describe(patch);
    PatchDescription description;
    description.stepName = "action";
    if (!read.ok()) {
        description.problem = read.problem;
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

const PatchFormat kIpsFormat = {
    .name = "IPS",
    .magic = "PATCH",
    .checksSource = false,
    .make = makeIps,
    .apply = applyIps,
    .describe = describeIps,
};

const PatchFormat kBpsFormat = {
    .name = bps::kName,
    .magic = bps::kMagic,
    .checksSource = true,
    .make = makeBps,
    .apply = applyBps,
    .describe = describeBps,
};

}  // namespace

const std::vector<const PatchFormat*>& patchFormats()
{
    static const std::vector<const PatchFormat*> formats = {&kIpsFormat, &kBpsFormat};
    return formats;
}

const PatchFormat& patchFormatOf(std::span<const std::uint8_t> patch)
{
    for (const PatchFormat* format : patchFormats()) {
        if (patch.size() >= format->magic.size() &&
            std::equal(format->magic.begin(), format->magic.end(), patch.begin(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
            return *format;
        }
    }
    return *patchFormats().front();
}

const PatchFormat* patchFormatNamed(std::string_view name)
{
    const auto found = std::ranges::find(patchFormats(), name, &PatchFormat::name);
    return found == patchFormats().end() ? nullptr : *found;
}

}  // namespace formats
