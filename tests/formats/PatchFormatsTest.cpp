// The table of patch formats: a patch's format by its first bytes, IPS for
// any other file, and each row's maker and applier as a pair.

#include "formats/patch/PatchFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace formats::patch {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST(PatchFormats, APatchIsKnownByItsMagicAndAnyOtherFileIsTakenForIps)
{
    const struct {
        Bytes patch;
        std::string format;
    } cases[] = {
        {text("PATCHEOF"), "IPS"},
        {text("BPS1"), "BPS"},
        {text("BPS1 and more"), "BPS"},
        {text("BPS"), "IPS"},  // too short for the magic
        {text("BPS2"), "IPS"},
        {text("patch"), "IPS"},
        {{}, "IPS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.patch.begin(), c.patch.end()));
        EXPECT_EQ(patchFormatOf(c.patch).name, c.format);
    }
    ASSERT_NE(patchFormatNamed("BPS"), nullptr);
    EXPECT_EQ(patchFormatNamed("BPS")->magic, "BPS1");
    EXPECT_EQ(patchFormatNamed("IPS")->magic, "PATCH");
    EXPECT_EQ(patchFormatNamed("UPS"), nullptr);
}

// One row takes the files of no format's magic, each row has an option of
// its own for diff, and every row says in the help what it does.
TEST(PatchFormats, EveryRowSaysWhatTheHelpAndDiffNeed)
{
    std::size_t takingOthers = 0;
    for (const PatchFormat* format : patchFormats()) {
        SCOPED_TRACE(std::string(format->name));
        takingOthers += format->takesOtherFiles ? 1 : 0;
        EXPECT_EQ(patchFormatNamed(format->name), format);
        EXPECT_TRUE(format->option.starts_with("--")) << format->option;
        EXPECT_EQ(std::ranges::count(patchFormats(), format->option, &PatchFormat::option), 1);
        EXPECT_FALSE(format->madeHelp.empty());
        EXPECT_FALSE(format->appliedHelp.empty());
        EXPECT_FALSE(format->describedHelp.empty());
    }
    EXPECT_EQ(takingOthers, 1u);
}

TEST(PatchFormats, EveryRowAppliesWhatItMakesAndKnowsItsOwnPatches)
{
    Bytes source(5000);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
    }
    Bytes target = source;
    target[10] ^= 0xFF;
    target.resize(6000, 0x33);
    for (const PatchFormat* format : patchFormats()) {
        SCOPED_TRACE(std::string(format->name));
        const PatchMade made = format->make(source, target);
        ASSERT_EQ(made.refusal.text(), "");
        EXPECT_EQ(&patchFormatOf(made.patch), format);
        const PatchApplied applied = format->apply(source, made.patch);
        EXPECT_EQ(applied.refusal.text(), "");
        EXPECT_EQ(applied.target, target);
        EXPECT_NE(applied.summary.find(" applied"), std::string::npos) << applied.summary;
        // The description reads the whole patch: its steps, in brief and in
        // totals, write the same bytes, and the sizes are the patch's.
        const PatchDescription description = format->describe(made.patch);
        EXPECT_EQ(description.refusal.text(), "");
        EXPECT_GE(description.steps, 1u);
        EXPECT_EQ(description.listed.size(), description.steps);
        std::uint64_t listedBytes = 0;
        for (const PatchStep& step : description.listed) {
            listedBytes += step.length;
        }
        std::uint64_t steps = 0;
        std::uint64_t totalBytes = 0;
        for (const PatchTotal& total : description.totals) {
            steps += total.count;
            totalBytes += total.bytes;
        }
        EXPECT_EQ(steps, description.steps);
        EXPECT_EQ(totalBytes, listedBytes);
        if (format->checksSource) {
            EXPECT_EQ(description.sourceSize, source.size());
            EXPECT_EQ(description.targetSize, target.size());
            EXPECT_EQ(totalBytes, target.size());
        } else {
            // A patch that names no source says how far it reaches, or the
            // size it makes.
            EXPECT_EQ(description.reach ? description.reach : description.targetSize, target.size());
        }
        const PatchDescription cut = format->describe(std::span(made.patch).first(made.patch.size() - 1));
        EXPECT_NE(cut.refusal.text(), "");
        EXPECT_TRUE(cut.listed.empty());

        // A source the patch was not made for: refused where the format checks it.
        Bytes other = source;
        other[4000] ^= 1;
        const PatchApplied elsewhere = format->apply(other, made.patch);
        EXPECT_EQ(elsewhere.refusal.text().empty(), !format->checksSource) << elsewhere.refusal.text();
    }
}

}  // namespace
}  // namespace formats::patch
