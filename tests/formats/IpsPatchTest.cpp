/*
 * Checks the IPS patch maker and applier against each other and against the bytes of the patches
 * they exchange. Most tests build a before and an after image and hand both to one helper, which
 * makes a patch, walks its records with a parser kept apart from the code under test, applies the
 * patch and compares the result. The remaining checks look at the records directly, at the limits
 * of the three-byte offset, and at handmade patches, damaged or whole, fed to the applier alone.
 * Random data comes from generators with fixed seeds, so a failure repeats on the next run.
 */
#include "formats/patch/IpsPatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using formats::patch::ips::applyPatch;
using formats::patch::ips::makePatch;

// The letters E, O and F (0x45, 0x4F, 0x46) read as a big-endian three-byte offset, 4,542,278. A
// record that started there would look like the end marker to a reader.
constexpr std::size_t kEof = 0x454F46;

Bytes randomBytes(std::size_t count, std::mt19937& random)
{
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random() & 0xFF);
    }
    return bytes;
}

// The records of a patch, read here on their own so that the writer's
// output is checked against the format rather than against its own reader.
struct Record {
    std::size_t offset;
    std::size_t length;
    bool repeat;
};

// Walks the patch from byte 5, just after "PATCH", until three bytes read "EOF". It needs a
// complete patch, since only that marker ends the loop; a record at offset kEof would end it too
// early.
std::vector<Record> recordsOf(const Bytes& patch)
{
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + 5), "PATCH");
    std::vector<Record> records;
    std::size_t at = 5;
    while (std::string(patch.begin() + static_cast<std::ptrdiff_t>(at),
                       patch.begin() + static_cast<std::ptrdiff_t>(at + 3)) != "EOF") {
        const std::size_t offset = std::size_t{patch[at]} << 16 | std::size_t{patch[at + 1]} << 8 | patch[at + 2];
        std::size_t length = std::size_t{patch[at + 3]} << 8 | patch[at + 4];
        // A length field of zero marks a repeat record: a two-byte count and the one byte to
        // repeat follow. The count takes the place of the length, so callers see how many bytes
        // either kind writes.
        const bool repeat = length == 0;
        if (repeat) {
            length = std::size_t{patch[at + 5]} << 8 | patch[at + 6];
        }
        records.push_back({offset, length, repeat});
        // A repeat record takes 3 + 2 + 2 + 1 = 8 bytes however long its run; a plain one takes
        // its five-byte header and then its data.
        at += repeat ? 8 : 5 + length;
    }
    return records;
}

// The ASSERT lines leave only this helper, not the test that called it, so later cases still run;
// `what` tells which one failed.
void expectRoundTrip(const Bytes& before, const Bytes& after, const std::string& what)
{
    const formats::patch::ips::Made made = makePatch(before, after);
    ASSERT_EQ(made.refusal.text(), "") << what;
    for (const Record& record : recordsOf(made.patch)) {
        EXPECT_NE(record.offset, kEof) << what << ": a record starts at the offset that reads as EOF";
        EXPECT_GT(record.length, 0u) << what;
        EXPECT_LE(record.length, 65535u) << what;
    }
    const formats::patch::ips::Applied applied = applyPatch(before, made.patch);
    ASSERT_EQ(applied.refusal.text(), "") << what;
    // The maker and the applier count records separately, and both counts must agree.
    EXPECT_EQ(applied.records, made.records) << what;
    ASSERT_EQ(applied.image.size(), after.size()) << what;
    EXPECT_TRUE(applied.image == after) << what;
}

TEST(IpsPatch, RandomFilesOfSeveralSizesRoundTrip)
{
    std::mt19937 random(20261222);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{65536},
                                   std::size_t{1 << 20}}) {
        const Bytes before = randomBytes(size, random);
        Bytes after = before;
        // One change for every 50 bytes and one more, so 300 bytes get 7. The test for size > 0
        // keeps the empty file from reaching `random() % size`.
        for (std::size_t change = 0; change < size / 50 + 1 && size > 0; ++change) {
            // The mask lies between 1 and 255, never 0, so each step really changes the byte it
            // hits.
            after[random() % size] ^= static_cast<std::uint8_t>(1 + random() % 255);
        }
        expectRoundTrip(before, after, "scattered changes in " + std::to_string(size) + " bytes");
        expectRoundTrip(before, before, "no change in " + std::to_string(size) + " bytes");
        expectRoundTrip(before, randomBytes(size, random), "every byte new in " + std::to_string(size) + " bytes");
        // Shrinking, growing by one byte, and growing by more than the 65,535 bytes one record can
        // hold. From size 0 these give 0, 1 and 70,000.
        for (const std::size_t otherSize : {size / 2, size + 1, size + 70000}) {
            Bytes resized = randomBytes(otherSize, random);
            // The shared part stays equal to the old file, so the patch has to deal with the new
            // length and the random tail alone.
            std::copy_n(before.begin(), std::min(size, otherSize), resized.begin());
            expectRoundTrip(before, resized, std::to_string(size) + " bytes to " + std::to_string(otherSize));
        }
    }
}

TEST(IpsPatch, NoRecordStartsAtTheOffsetThatReadsAsEof)
{
    std::mt19937 random(7);
    const Bytes before = randomBytes(kEof + 200000, random);
    // An empty list of offsets stands for the long run, which the loop below builds itself.
    const std::vector<std::pair<std::string, std::vector<std::size_t>>> cases = {
        {"a change at the EOF offset alone", {kEof}},
        {"changes on both sides of it", {kEof - 1, kEof}},
        {"a long record that would be split there", {}},
    };
    for (const auto& [what, changed] : cases) {
        Bytes after = before;
        for (const std::size_t at : changed) {
            after[at] ^= 0xFF;
        }
        if (changed.empty()) {
            // A run that starts 65,535 bytes before the EOF offset.
            for (std::size_t at = kEof - 65535; at < kEof + 100; ++at) {
                // A nonzero mask changes every byte of the run. A first record filled to 65,535
                // bytes would end just before kEof, and the next would start exactly on it.
                after[at] ^= 0x5A;
            }
        }
        expectRoundTrip(before, after, what);
    }

    // A run of one byte value that starts at the EOF offset.
    Bytes after = before;
    std::fill_n(after.begin() + kEof, 1000, 0x00);
    expectRoundTrip(before, after, "a repeat run from the EOF offset");
    // The same with the file growing there.
    Bytes grown(kEof, 0x11);
    // Every byte before kEof is unchanged here, so the record that brings the first new byte has
    // to start earlier and carry at least one old 0x11.
    Bytes longer = grown;
    longer.resize(kEof + 5000, 0x22);
    expectRoundTrip(grown, longer, "a file growing from the EOF offset");
}

TEST(IpsPatch, LongRunsOfOneByteBecomeRepeatRecords)
{
    const Bytes before(300000, 0xAA);
    Bytes after = before;
    std::fill(after.begin() + 1000, after.begin() + 201000, 0x00);  // longer than one record may be
    after[250000] = 0x01;
    const formats::patch::ips::Made made = makePatch(before, after);
    const std::vector<Record> records = recordsOf(made.patch);
    // The run of 200,000 bytes needs three repeat records of 65,535 and one of 3,395; the single
    // byte at 250,000 is the fifth record. The ASSERT also guards the indexing below.
    ASSERT_EQ(records.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(records[i].repeat) << i;
    }
    EXPECT_FALSE(records[4].repeat);
    // Five bytes of "PATCH", four records of 8, one plain record of 6 and three bytes of "EOF"
    // make 46.
    EXPECT_LT(made.patch.size(), 64u);
    expectRoundTrip(before, after, "repeat runs");
}

// A run of one byte goes into a repeat record from 14 bytes on, where the
// eight-byte record costs less than the bytes themselves; 13 stay plain.
TEST(IpsPatch, TheRepeatThresholdLiesAtFourteenBytes)
{
    for (const std::size_t run : {13u, 14u}) {
        SCOPED_TRACE(run);
        const Bytes before(100, 0x00);
        Bytes after = before;
        std::fill(after.begin() + 10, after.begin() + 10 + static_cast<std::ptrdiff_t>(run), 0x55);
        const formats::patch::ips::Made made = makePatch(before, after);
        const std::vector<Record> records = recordsOf(made.patch);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].offset, 10u);
        EXPECT_EQ(records[0].length, run);
        // Offset and length are the same for a plain and a repeat record, so this flag alone tells
        // the two sides of the threshold apart.
        EXPECT_EQ(records[0].repeat, run == 14);
        expectRoundTrip(before, after, "a run of " + std::to_string(run));
    }
}

// 0xFFFFFF is the last offset three bytes can name, for a record and for
// the size after "EOF": one further is refused.
TEST(IpsPatch, TheLastOffsetAPatchCanNameIs0xFFFFFF)
{
    constexpr std::size_t kLast = 0xFFFFFF;
    // Two bytes more than kLast, so that both kLast and the offset after it are valid indexes.
    const Bytes before(kLast + 2, 0x00);
    Bytes atLast = before;
    atLast[kLast] = 0x01;
    const formats::patch::ips::Made last = makePatch(before, atLast);
    EXPECT_EQ(last.refusal.text(), "");
    const std::vector<Record> records = recordsOf(last.patch);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].offset, kLast);

    Bytes beyond = before;
    beyond[kLast + 1] = 0x01;
    EXPECT_EQ(makePatch(before, beyond).refusal.text(),
              "byte 16777216 differs, beyond the last offset an IPS patch can name (16777215)");

    // The old file is all zeros too, so no byte differs and the new size alone decides: 16,777,215
    // still fits in three bytes.
    EXPECT_EQ(makePatch(before, Bytes(kLast, 0x00)).refusal.text(), "");
    EXPECT_EQ(makePatch(before, Bytes(kLast + 1, 0x00)).refusal.text(),
              "the new size, 16777216 bytes, is more than an IPS patch can give (16777215)");
}

TEST(IpsPatch, DamagedPatchesAreRefusedWhole)
{
    const Bytes rom(100, 0x10);
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    // `a` is taken by value, so the fixture passed in is left as it was and can serve several
    // cases.
    const auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Writes 0xAB 0xCD at offset 16. It is seven bytes long, so after "PATCH" the next record or
    // marker is due at byte 12.
    const Bytes record = {0x00, 0x00, 0x10, 0x00, 0x02, 0xAB, 0xCD};
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{}, "it does not begin with \"PATCH\", so it is no IPS patch"},
        {text("PATCX"), "it does not begin with \"PATCH\", so it is no IPS patch"},
        {text("PATCH"), "it ends at byte 5 without its end marker \"EOF\""},
        {join(text("PATCH"), record), "it ends at byte 12 without its end marker \"EOF\""},
        {join(text("PATCH"), {0x00, 0x00, 0x10, 0x00}), "it ends inside record 1 (at byte 5)"},
        {join(text("PATCH"), {0x00, 0x00, 0x10, 0x00, 0x05, 0x01}),
         "record 1 (at byte 5) needs 5 bytes, but the patch ends after 1"},
        {join(join(text("PATCH"), record), {0x00, 0x00, 0x20, 0x00, 0x00, 0x00}), "it ends inside record 2 (at byte 12)"},
        {join(join(text("PATCH"), {0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x11}), text("EOF")),
         "record 1 (at byte 5) repeats a byte no times"},
        {join(text("PATCH"), text("EOFxy")),
         "it has 2 bytes after its end marker \"EOF\", where only a three-byte size may stand"},
    };
    for (const auto& [patch, why] : cases) {
        const formats::patch::ips::Applied applied = applyPatch(rom, patch);
        // The whole text is compared, so a reworded refusal has to be changed here as well.
        EXPECT_EQ(applied.refusal.text(), why);
        // No half-patched image may come back, even where record 1 was good and record 2 is the
        // damaged one.
        EXPECT_TRUE(applied.image.empty());
    }

    // Whole patches of other makers: a record past the end fills the gap with
    // zeros; a size after EOF cuts the file.
    const formats::patch::ips::Applied grown =
        applyPatch(rom, join(join(text("PATCH"), {0x00, 0x00, 0x6E, 0x00, 0x01, 0x77}), text("EOF")));
    ASSERT_EQ(grown.refusal.text(), "");
    // The record writes one byte at 0x6E = 110, so the 100-byte file grows to 111 and offsets 100
    // to 109 are the gap.
    ASSERT_EQ(grown.image.size(), 111u);
    EXPECT_EQ(grown.image[105], 0x00);
    EXPECT_EQ(grown.image[110], 0x77);
    const formats::patch::ips::Applied cut = applyPatch(rom, join(join(text("PATCH"), text("EOF")), {0x00, 0x00, 0x0A}));
    ASSERT_EQ(cut.refusal.text(), "");
    // The size after the marker is 0x00000A, so 10 of the 100 bytes remain.
    EXPECT_EQ(cut.image, Bytes(10, 0x10));
}

}  // namespace
