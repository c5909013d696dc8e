// The table of patch formats: a patch's format by its first bytes, IPS for
// any other file, and each row's maker and applier as a pair.

#include "PatchFormats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace formats {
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
        ASSERT_EQ(made.problem, "");
        EXPECT_EQ(&patchFormatOf(made.patch), format);
        const PatchApplied applied = format->apply(source, made.patch);
        EXPECT_EQ(applied.problem, "");
        EXPECT_EQ(applied.target, target);
        EXPECT_NE(applied.summary.find(" applied"), std::string::npos) << applied.summary;
        EXPECT_EQ(format->describe(made.patch).rfind(std::string(format->name) + " patch: ", 0), 0u)
            << format->describe(made.patch);

        // A source the patch was not made for: refused where the format checks it.
        Bytes other = source;
        other[4000] ^= 1;
        const PatchApplied elsewhere = format->apply(other, made.patch);
        EXPECT_EQ(elsewhere.problem.empty(), !format->checksSource) << elsewhere.problem;
    }
}

}  // namespace
}  // namespace formats
