/*
 * Checks the BPS patch code from both ends: patches spelled out byte by byte are applied and
 * described, and patches made by makePatch are compared with expected bytes or applied again to
 * give back the target. The helpers at the top build bodies and close them with a valid footer, so
 * that a test can break one rule and still pass the patch's own CRC-32. One table of refusals
 * serves both applyPatch and describe, which must agree wherever the source and the target are not
 * needed. The random data comes from fixed seeds, so every run sees the same bytes.
 */
#include "formats/patch/BpsEncoder.h"
#include "formats/patch/BpsPatch.h"
#include "formats/patch/Crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using formats::patch::bps::Action;
using formats::patch::bps::Check;

// Going through a string_view leaves out the literal's closing zero, so "BPS1" gives exactly four
// bytes.
Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The C++ standard fixes the sequence of mt19937, so the same size and seed give the same bytes on
// every platform. Tests rely on this when they call it again for the same data, as sourceB does.
Bytes randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Least significant byte first whatever the machine's own order: 0x11223344 is appended as 44 33
// 22 11.
void putLe32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A patch of the given header and actions written out byte by byte, with
// the footer: the two CRC-32s given, then the patch's own over all before it.
Bytes withFooter(Bytes body, std::uint32_t sourceCrc, std::uint32_t targetCrc)
{
    putLe32(body, sourceCrc);
    putLe32(body, targetCrc);
    // The argument is worked out before putLe32 appends anything, so this CRC-32 covers the body
    // and the two CRC-32s above but not itself. The order of the three calls is the order of the
    // footer.
    putLe32(body, formats::patch::crc32(body));
    return body;
}

// The footer of a patch given again, its own CRC-32 made right for its
// bytes, so that a damaged part reaches the check after the CRC-32.
Bytes recrc(Bytes patch)
{
    // The patch must hold at least four bytes, or the subtraction wraps round to a huge size.
    patch.resize(patch.size() - 4);
    putLe32(patch, formats::patch::crc32(patch));
    return patch;
}

// The first argument is taken by value, so the caller's bytes stay as they were and a constant
// such as kSourceA can be passed.
Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ------------------------------------------------------- worked examples

// source "abcdefgh"; target "abcd" "XY" "efgh" "fgh" "hhhh", one action of
// each kind, copies in both directions and a target copy that overlaps
// what it writes.
const Bytes kSourceA = bytesOf("abcdefgh");
const Bytes kTargetA = bytesOf("abcdXYefghfghhhhh");
// A number is stored seven bits to a byte, lowest first, and the top bit marks its last byte, so
// 0x88 is a whole number 8. A copy's distance keeps its sign in the lowest bit: 0x88 is 8, or 4
// forward, and 0x87 is 7, or 3 back. The distance counts from where the previous copy of the same
// kind ended, so the second source copy starts at 8 - 3 = 5.
const Bytes kBodyA = cat(bytesOf("BPS1"), {
    0x88,              // source size 8
    0x91,              // target size 17
    0x80,              // no metadata
    0x8C,              // (4-1)<<2 | 0: source read of 4        "abcd"
    0x85, 'X', 'Y',    // (2-1)<<2 | 1: target read of 2        "XY"
    0x8E, 0x88,        // (4-1)<<2 | 2: source copy of 4, +4    "efgh", source position now 8
    0x8A, 0x87,        // (3-1)<<2 | 2: source copy of 3, -3    "fgh"
    0x8F, 0x98,        // (4-1)<<2 | 3: target copy of 4, +12   "hhhh" from the "h" at 12, then its own
});
// The constants of one source file are initialised in the order they are written, so this one has
// to stay below the three it is built from. The patch is 17 bytes of body and 12 of footer, 29 in
// all, and later tests change bytes by these offsets.
const Bytes kPatchA = withFooter(kBodyA, formats::patch::crc32(kSourceA), formats::patch::crc32(kTargetA));

// Numbers of two bytes: a 200-byte source grown to 300 with 100 zeros, one
// written and 99 repeated by a target copy that reads what it writes.
Bytes sourceB() { return randomBytes(200, 7); }
Bytes targetB() { return cat(sourceB(), Bytes(100, 0)); }
Bytes patchB()
{
    // Each further byte of a number adds one at its own place before its seven bits count, which
    // is why 0x80 as a second byte still adds 128. That way no number has two spellings.
    const Bytes body = cat(bytesOf("BPS1"), {
        0x48, 0x80,   // 200 = 0x48 + 128 * (0 + 1)
        0x2C, 0x81,   // 300 = 0x2C + 128 * (1 + 1)
        0x80,
        0x1C, 0x85,   // 796 = (200-1)<<2: source read of 200
        0x81, 0x00,   // target read of 1: a zero
        0x0B, 0x82,   // 395 = (99-1)<<2 | 3: target copy of 99
        0x10, 0x82,   // 400 = 200<<1: from target byte 200, the zero just written
    });
    return withFooter(body, formats::patch::crc32(sourceB()), formats::patch::crc32(targetB()));
}

TEST(BpsApply, WorkedExamplesGiveTheirTargets)
{
    const formats::patch::bps::Applied a = formats::patch::bps::applyPatch(kSourceA, kPatchA);
    ASSERT_TRUE(a.ok()) << a.refusal.text();
    EXPECT_EQ(a.target, kTargetA);

    // sourceB and patchB build their bytes anew on each call, and they agree because the seed is
    // fixed.
    const formats::patch::bps::Applied b = formats::patch::bps::applyPatch(sourceB(), patchB());
    ASSERT_TRUE(b.ok()) << b.refusal.text();
    EXPECT_EQ(b.target, targetB());
}

TEST(BpsDescribe, ListsTheWorkedExampleActionByAction)
{
    const formats::patch::bps::Description d = formats::patch::bps::describe(kPatchA);
    ASSERT_TRUE(d.ok()) << d.refusal.text();
    EXPECT_EQ(d.header.sourceSize, 8u);
    EXPECT_EQ(d.header.targetSize, 17u);
    EXPECT_EQ(d.header.metadataSize, 0u);
    EXPECT_EQ(d.header.sourceCrc, formats::patch::crc32(kSourceA));
    EXPECT_EQ(d.header.targetCrc, formats::patch::crc32(kTargetA));
    // The patch's own CRC-32 leaves out its last four bytes, where it is stored itself.
    EXPECT_EQ(d.header.patchCrc, formats::patch::crc32(std::span<const std::uint8_t>(kPatchA).first(kPatchA.size() - 4)));

    // The meaning of from depends on the action. It is an offset in the source for a source read
    // or source copy, and in the target for a target copy. For a target read it is the offset in
    // the patch of the held bytes: 9 here, just after the action's number at 8.
    struct Expected {
        Action action;
        std::size_t patchOffset;
        std::uint64_t targetOffset, length, from;
    };
    const Expected expected[] = {
        {Action::sourceRead, 7, 0, 4, 0},  {Action::targetRead, 8, 4, 2, 9},   {Action::sourceCopy, 11, 6, 4, 4},
        {Action::sourceCopy, 13, 10, 3, 5}, {Action::targetCopy, 15, 13, 4, 12},
    };
    // This has to stop the test on failure, because the loop below indexes expected by the size of
    // d.actions.
    ASSERT_EQ(d.actions.size(), std::size(expected));
    for (std::size_t i = 0; i < d.actions.size(); ++i) {
        const auto& got = d.actions[i];
        EXPECT_EQ(got.action, expected[i].action) << i;
        EXPECT_EQ(got.patchOffset, expected[i].patchOffset) << i;
        EXPECT_EQ(got.targetOffset, expected[i].targetOffset) << i;
        EXPECT_EQ(got.length, expected[i].length) << i;
        EXPECT_EQ(got.from, expected[i].from) << i;
    }
    // Both arrays are indexed by the value of Action, in the order source read, target read,
    // source copy, target copy. The two source copies write 4 + 3 = 7 bytes, and the four sums
    // make up the target's 17.
    EXPECT_EQ(d.counts, (std::array<std::size_t, 4>{1, 1, 2, 1}));
    EXPECT_EQ(d.bytes, (std::array<std::uint64_t, 4>{4, 2, 7, 4}));
}

// One source read of a byte for each of 10,001 bytes: the description
// lists the first 10,000 and counts all.
TEST(BpsDescribe, ListsTheFirstActionsOfALongPatchAndCountsAll)
{
    const std::size_t size = formats::patch::bps::kMostListedActions + 1;
    const Bytes source = randomBytes(size, 3);
    // The size is spelled out in bytes: 0x11 is 17, and 0xCD adds 128 * (77 + 1) = 9984, which
    // gives 10001. A change to kMostListedActions therefore needs these bytes worked out again.
    Bytes body = cat(bytesOf("BPS1"), {0x11, 0xCD, 0x11, 0xCD, 0x80});  // 10001 twice, no metadata
    // 0x80 is the number 0, which is (1-1)<<2 | 0: a source read of one byte. Repeating it gives
    // as many actions as the target has bytes.
    body.insert(body.end(), size, 0x80);
    const formats::patch::bps::Description d =
        formats::patch::bps::describe(withFooter(body, formats::patch::crc32(source), formats::patch::crc32(source)));
    ASSERT_TRUE(d.ok()) << d.refusal.text();
    EXPECT_EQ(d.header.sourceSize, size);
    EXPECT_EQ(d.actions.size(), formats::patch::bps::kMostListedActions);
    // With one byte to an action, the last one listed starts at target byte 9999.
    EXPECT_EQ(d.actions.back().targetOffset, formats::patch::bps::kMostListedActions - 1);
    EXPECT_EQ(d.counts[static_cast<std::size_t>(Action::sourceRead)], size);
    EXPECT_EQ(d.bytes[static_cast<std::size_t>(Action::sourceRead)], size);
}

// Patches whose every byte follows from the format's rules alone.
TEST(BpsMake, WritesTheOnePatchTheRulesGiveForPlainCases)
{
    const Bytes source = bytesOf("abcdefgh");
    struct Case {
        const char* name;
        Bytes target;
        Bytes body;
    };
    // The bodies hold the exact choice of actions, so a change to the encoder's choices shows up
    // here even if its patches still apply. For "XbZ", leaving the b to a source read would take
    // three actions and five bytes (0x81 X 0x80 0x81 Z), against four for a single target read.
    const Case cases[] = {
        {"the same bytes: one source read", source, cat(bytesOf("BPS1"), {0x88, 0x88, 0x80, 0x9C})},
        {"cut to five: a source read of five", bytesOf("abcde"), cat(bytesOf("BPS1"), {0x88, 0x85, 0x80, 0x90})},
        {"empty target: no actions", {}, cat(bytesOf("BPS1"), {0x88, 0x80, 0x80})},
        {"a lone byte at the same place stays in the target read", bytesOf("XbZ"),
         cat(bytesOf("BPS1"), {0x88, 0x83, 0x80, 0x89, 'X', 'b', 'Z'})},
        {"nothing in common: one target read", bytesOf("ZYX"),
         cat(bytesOf("BPS1"), {0x88, 0x83, 0x80, 0x89, 'Z', 'Y', 'X'})},
    };
    for (const Case& c : cases) {
        const formats::patch::bps::Made made = formats::patch::bps::makePatch(source, c.target);
        ASSERT_TRUE(made.refusal.text().empty()) << c.name << ": " << made.refusal.text();
        EXPECT_EQ(made.patch, withFooter(c.body, formats::patch::crc32(source), formats::patch::crc32(c.target))) << c.name;
    }
}

// ------------------------------------------------------------ round trips

struct RoundTrip {
    std::string name;
    Bytes source;
    Bytes target;
};

// GoogleTest finds this by argument-dependent lookup and prints the pair's name with it. Without
// it a failure would show the raw bytes of the struct instead.
void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

std::vector<RoundTrip> roundTrips()
{
    std::vector<RoundTrip> trips;
    // Six pairs are made for each size, starting with an empty source. For size 0 several of them
    // have an empty target as well, which makePatch must accept.
    for (const std::size_t size : {0u, 1u, 7u, 8u, 9u, 100u, 4096u, 65537u, 1u << 20}) {
        Bytes source = randomBytes(size, static_cast<unsigned>(size));
        Bytes edited = source;
        std::mt19937 random(static_cast<unsigned>(size) + 1);
        // The test of size guards the remainder, which is undefined for 0. At most 20 bytes
        // differ, since a place drawn twice is put back by the second XOR.
        for (int i = 0; i < 20 && size > 0; ++i) edited[random() % size] ^= 0x5A;
        const std::string at = std::to_string(size) + " bytes";
        trips.push_back({at + ", the same", source, source});
        trips.push_back({at + ", bytes changed", source, edited});
        // The 3 makes the target longer even where half the size is 0.
        trips.push_back({at + ", grown", source, cat(edited, randomBytes(size / 2 + 3, 99))});
        // The division rounds down, so a source of one byte is cut to an empty target and one of 7
        // bytes to 2.
        const Bytes cut(edited.begin(), edited.begin() + static_cast<std::ptrdiff_t>(size / 3));
        trips.push_back({at + ", cut", source, cut});
        trips.push_back({at + ", from nothing", {}, edited});
        trips.push_back({at + ", to unrelated bytes", source, randomBytes(size, 1234)});
    }
    // A block moved forward and one back, a sprite's worth copied elsewhere,
    // a long run of one byte and a repeated pattern in new bytes.
    const Bytes rom = randomBytes(1 << 16, 5);
    Bytes moved = rom;
    // Bytes 9000 to 19999 move to 1000 and the 8,000 bytes before them follow at 12000, so one
    // block goes back and the other forward. The length stays the same.
    std::rotate(moved.begin() + 1000, moved.begin() + 9000, moved.begin() + 20000);
    trips.push_back({"a block moved", rom, moved});
    Bytes copied = rom;
    std::copy_n(rom.begin() + 40000, 384, copied.begin() + 3000);
    trips.push_back({"384 bytes copied", rom, copied});
    Bytes runs = rom;
    std::fill(runs.begin() + 5000, runs.begin() + 30000, 0xFF);
    for (std::size_t i = 31000; i < 33000; ++i) runs[i] = static_cast<std::uint8_t>("ABC"[i % 3]);
    trips.push_back({"runs and a pattern", rom, runs});
    trips.push_back({"reversed", rom, Bytes(rom.rbegin(), rom.rend())});
    return trips;
}

// One test for each pair, so that each keeps well inside its time even in
// a build without optimisation.
class BpsRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Checks makePatch only through what its patch does, so the encoder may choose other actions
// without breaking this test. The patch must apply to the same source, give the exact target and
// be readable by describe.
TEST_P(BpsRoundTrip, ApplyingTheMadePatchGivesTheTarget)
{
    const RoundTrip& trip = GetParam();
    const formats::patch::bps::Made made = formats::patch::bps::makePatch(trip.source, trip.target);
    ASSERT_TRUE(made.refusal.text().empty()) << made.refusal.text();
    const formats::patch::bps::Applied applied = formats::patch::bps::applyPatch(trip.source, made.patch);
    ASSERT_TRUE(applied.ok()) << applied.refusal.text();
    EXPECT_EQ(applied.target, trip.target);

    const formats::patch::bps::Description d = formats::patch::bps::describe(made.patch);
    ASSERT_TRUE(d.ok()) << d.refusal.text();
    // The encoder's own tally must match what describe counts from the bytes. The sum below it
    // holds because each action writes on from where the last one ended, so the lengths add up to
    // the whole target.
    EXPECT_EQ(d.counts, made.actions);
    EXPECT_EQ(std::accumulate(d.bytes.begin(), d.bytes.end(), std::uint64_t{0}), trip.target.size());
}

INSTANTIATE_TEST_SUITE_P(Pairs, BpsRoundTrip, ::testing::ValuesIn(roundTrips()),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                             // GoogleTest takes only letters, digits and underscores in a name and
                             // wants each name once. The index in front keeps names apart that
                             // become alike once their other characters are replaced: the first
                             // pair is "0_0_bytes__the_same".
                             std::string name = std::to_string(info.index) + "_";
                             for (const char ch : info.param.name) {
                                 // The cast is needed because isalnum is undefined for a negative
                                 // char.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// Moved and repeated bytes are copied rather than held: each of these
// patches is a small part of the bytes that changed.
TEST(BpsMake, CopiesMovedAndRepeatedBytes)
{
    const Bytes rom = randomBytes(1 << 16, 5);
    struct Case {
        const char* name;
        Bytes target;
        Action copy;
        std::size_t most;
    };
    Bytes copied = rom;
    std::copy_n(rom.begin() + 40000, 384, copied.begin() + 3000);
    Bytes moved = rom;
    std::rotate(moved.begin() + 1000, moved.begin() + 9000, moved.begin() + 20000);
    Bytes grown = rom;
    // The bytes are taken from rom and not from grown, whose iterators would become invalid as it
    // grows. Repeats of the block can be read from the copy already written to the target.
    for (int i = 0; i < 4; ++i) grown.insert(grown.end(), rom.begin() + 100, rom.begin() + 1100);
    Bytes run = rom;
    run.insert(run.end(), 50000, 0x00);
    // Of each limit 23 bytes are fixed: 4 of magic, 3 for each size, 1 for the metadata size and
    // 12 of footer. That leaves 17 for actions under a limit of 40. The first case fits as a
    // source read, a source copy and a source read, taking 2 + 5 + 3 = 10 bytes, or 33 in all.
    const Case cases[] = {
        {"384 bytes copied from elsewhere in the source", copied, Action::sourceCopy, 40},
        {"11,000 bytes moved", moved, Action::sourceCopy, 45},
        {"1,000 bytes repeated four times at the end", grown, Action::targetCopy, 45},
        {"50,000 zeros appended", run, Action::targetCopy, 40},
    };
    for (const Case& c : cases) {
        const formats::patch::bps::Made made = formats::patch::bps::makePatch(rom, c.target);
        ASSERT_TRUE(made.refusal.text().empty()) << c.name;
        EXPECT_LE(made.patch.size(), c.most) << c.name;
        // The size alone would not show how it was reached, so the kind of copy expected must be
        // used at least once.
        EXPECT_GE(made.actions[static_cast<std::size_t>(c.copy)], 1u) << c.name;
        const formats::patch::bps::Applied applied = formats::patch::bps::applyPatch(rom, made.patch);
        ASSERT_TRUE(applied.ok()) << c.name << ": " << applied.refusal.text();
        EXPECT_EQ(applied.target, c.target) << c.name;
    }
}

// A target of 16 MiB from a patch of a few bytes: one zero held, then a
// target copy that repeats it. (A byte more is among the refusals below.)
TEST(BpsApply, MakesTheLargestTarget)
{
    // The whole patch is only 29 bytes, so the size of the target must come from the number in the
    // header and not from the patch's length. The target copy reads one byte behind where it
    // writes, which works only if it goes forward byte by byte.
    const Bytes largest(formats::patch::bps::kMostSize, 0);
    // 16777216 and (16777215-1)<<2 | 3 as numbers, then a distance of 0.
    const Bytes body = cat(bytesOf("BPS1"), {0x80, 0x00, 0x7F, 0x7E, 0x86, 0x80, 0x81, 0x00,
                                             0x7B, 0x7E, 0x7E, 0x9E, 0x80});
    const formats::patch::bps::Applied applied =
        formats::patch::bps::applyPatch({}, withFooter(body, formats::patch::crc32({}), formats::patch::crc32(largest)));
    ASSERT_TRUE(applied.ok()) << applied.refusal.text();
    EXPECT_EQ(applied.target, largest);
}

TEST(BpsMake, TakesTheLargestRomAndRefusesALargerSide)
{
    const Bytes largest(formats::patch::bps::kMostSize, 0);
    const Bytes large(formats::patch::bps::kMostSize + 1, 0);
    const Bytes small(16, 0);
    // A source of exactly kMostSize bytes is still taken; the limit is passed only from the next
    // byte on. Each side is tried alone over the limit below, so that the message has to name the
    // right one.
    const formats::patch::bps::Made made = formats::patch::bps::makePatch(largest, small);
    EXPECT_EQ(made.refusal.text(), "");
    EXPECT_EQ(formats::patch::bps::applyPatch(largest, made.patch).target, small);

    const formats::patch::bps::Made a = formats::patch::bps::makePatch(large, small);
    EXPECT_TRUE(a.patch.empty());
    EXPECT_EQ(a.refusal.text(), "the source is 16777217 bytes, more than the 16777216 bytes of the largest ROM");
    const formats::patch::bps::Made b = formats::patch::bps::makePatch(small, large);
    EXPECT_TRUE(b.patch.empty());
    EXPECT_EQ(b.refusal.text(), "the target is 16777217 bytes, more than the 16777216 bytes of the largest ROM");
}

// ---------------------------------------------------------------- refusals

struct RefusalCase {
    std::string name;
    Bytes source;
    Bytes patch;
    Check check;
    std::string problem;  // the whole message
};

// The numbers may run on into actions, as most cases do. The first of them is byte 4 of the patch,
// so after three numbers of one byte each the first action is at byte 7, the offset many messages
// quote.
Bytes header(std::initializer_list<std::uint8_t> numbers) { return cat(bytesOf("BPS1"), Bytes(numbers)); }

std::vector<RefusalCase> refusalCases()
{
    const std::uint32_t crcA = formats::patch::crc32(kSourceA);
    const std::uint32_t crcT = formats::patch::crc32(kTargetA);
    Bytes otherSource = kSourceA;
    otherSource[3] = 'D';
    Bytes damaged = kPatchA;
    // Byte 12 is the distance of the first source copy, which turns from 4 forward into 4 back.
    // The CRC-32 must refuse the patch before that action is looked at.
    damaged[12] ^= 0x01;
    Bytes wrongTargetCrc = kPatchA;
    // Eight bytes from the end is the lowest byte of the target's CRC-32. This patch goes through
    // recrc in the table, so that it fails only once the target has been made.
    wrongTargetCrc[kPatchA.size() - 8] ^= 0xFF;
    // A patch built with withFooter carries a correct CRC-32 of its own, which lets its fault
    // reach the later checks. The 0 given as the target's CRC-32 is never compared, because those
    // patches are refused before the target is complete. A new case should break a single rule,
    // since the first check to fail decides the result.
    std::vector<RefusalCase> cases = {
        {"too short", kSourceA, Bytes(kPatchA.begin(), kPatchA.begin() + 18), Check::notBps,
         "the patch is 18 bytes, shorter than the 19 of the smallest BPS patch"},
        {"another magic", kSourceA, recrc(cat(bytesOf("BPS2"), Bytes(kPatchA.begin() + 4, kPatchA.end()))),
         Check::notBps, "the patch is not a BPS patch: it does not begin with \"BPS1\""},
        {"a damaged byte", kSourceA, damaged, Check::patchCrc, ""},
        {"cut by a byte", kSourceA, Bytes(kPatchA.begin(), kPatchA.end() - 1), Check::patchCrc, ""},
        {"a longer source", bytesOf("abcdefghi"), kPatchA, Check::sourceSize,
         "the patch was made for a source of 8 bytes; this one has 9"},
        {"a shorter source", bytesOf("abcdefg"), kPatchA, Check::sourceSize,
         "the patch was made for a source of 8 bytes; this one has 7"},
        {"wrong source", otherSource, kPatchA, Check::sourceCrc, ""},
        {"wrong target CRC-32", kSourceA, recrc(wrongTargetCrc), Check::targetCrc, ""},
        {"target too large", kSourceA,
         withFooter(header({0x88, 0x01, 0x7F, 0x7E, 0x86, 0x80}), crcA, 0), Check::targetTooLarge,
         "the patch makes a target of 16777217 bytes, more than the 16777216 bytes of the largest ROM"},
        {"metadata past the actions", kSourceA, withFooter(header({0x88, 0x80, 0x82, 'x'}), crcA, 0),
         Check::metadataPastEnd, "the metadata at byte 7 is 2 bytes, but only 1 come before the CRC-32s"},
        {"a number into the CRC-32s", kSourceA, withFooter(header({0x88, 0x81, 0x80, 0x00}), crcA, 0),
         Check::badNumber, "action 1 at byte 7: the number at byte 7 runs into the CRC-32s at byte 8"},
        {"a header number cut", kSourceA, withFooter(header({0x88, 0x00, 0x00}), crcA, 0), Check::badNumber,
         "the target size: the number at byte 5 runs into the CRC-32s at byte 7"},
        // Cut just before the source's CRC-32, whose first byte (0xFF; 0xC6
        // for "abcdefgi") has its top bit set and so would end the number.
        {"a header number cut before a byte with its top bit set", kSourceA,
         withFooter(header({0x88, 0x81, 0x00}), 0xFF, 0), Check::badNumber,
         "the metadata size: the number at byte 6 runs into the CRC-32s at byte 7"},
        {"an action's number cut before a byte with its top bit set", bytesOf("abcdefgi"),
         withFooter(header({0x88, 0x81, 0x80, 0x00}), formats::patch::crc32(bytesOf("abcdefgi")), 0), Check::badNumber,
         "action 1 at byte 7: the number at byte 7 runs into the CRC-32s at byte 8"},
        {"a number beyond 64 bits", kSourceA,
         withFooter(header({0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x80}), crcA, 0),
         Check::badNumber, "the source size: the number at byte 4 does not fit in 64 bits"},
        {"a source read past the source", kSourceA, withFooter(header({0x88, 0x89, 0x80, 0xA0}), crcA, 0),
         Check::pastSource,
         "action 1 at byte 7 (source read of 9 bytes) reads source bytes 0 to 8, past its end of 8 bytes"},
        {"an action past the target", kSourceA, withFooter(header({0x88, 0x83, 0x80, 0x8C}), crcA, 0),
         Check::pastTarget,
         "action 1 at byte 7 (source read of 4 bytes) writes target bytes 0 to 3, past its end of 3 bytes"},
        {"a target read a byte past the patch", kSourceA, withFooter(header({0x88, 0x82, 0x80, 0x85, 'a'}), crcA, 0),
         Check::dataPastEnd,
         "action 1 at byte 7 (target read of 2 bytes) holds more bytes than the 1 left before the CRC-32s"},
        {"a source copy past the source", kSourceA,
         withFooter(header({0x88, 0x85, 0x80, 0x8E, 0x88, 0x82, 0x84}), crcA, 0),
         Check::pastSource,
         "action 2 at byte 9 (source copy of 1 byte) moves the source position on by 2 from 8, to or past the "
         "source's end of 8 bytes"},
        {"a source copy back by nothing at the source's end", kSourceA,
         withFooter(header({0x88, 0x85, 0x80, 0x8E, 0x88, 0x82, 0x81}), crcA, 0), Check::pastSource,
         "action 2 at byte 9 (source copy of 1 byte) moves the source position back by 0 from 8, to or past the "
         "source's end of 8 bytes"},
        {"a source copy reading past the source", kSourceA, withFooter(header({0x88, 0x84, 0x80, 0x8E, 0x8A}), crcA, 0),
         Check::pastSource,
         "action 1 at byte 7 (source copy of 4 bytes) reads source bytes 5 to 8, past its end of 8 bytes"},
        {"a source copy before the source", kSourceA, withFooter(header({0x88, 0x81, 0x80, 0x82, 0x83}), crcA, 0),
         Check::pastSource,
         "action 1 at byte 7 (source copy of 1 byte) moves the source position back by 1 from 0, before the "
         "source's start"},
        {"a target copy before anything is written", kSourceA,
         withFooter(header({0x88, 0x81, 0x80, 0x83, 0x80}), crcA, 0),
         Check::beforeWritten,
         "action 1 at byte 7 (target copy of 1 byte) moves the target position on by 0 from 0, to or past the "
         "0 target bytes written so far"},
        {"a target copy of what is not written", kSourceA,
         withFooter(header({0x88, 0x83, 0x80, 0x84, 0x83, 0x84}), crcA, 0), Check::beforeWritten,
         "action 2 at byte 8 (target copy of 1 byte) moves the target position on by 2 from 0, to or past the "
         "2 target bytes written so far"},
        {"actions that end early", kSourceA, withFooter(header({0x88, 0x89, 0x80, 0x9C}), crcA, crcT),
         Check::targetShort, "the actions end at byte 8 having written 8 of the target's 9 bytes"},
    };
    return cases;
}

TEST(BpsApply, RefusesEveryBrokenRuleWithNothingMade)
{
    for (const RefusalCase& c : refusalCases()) {
        const formats::patch::bps::Applied applied = formats::patch::bps::applyPatch(c.source, c.patch);
        EXPECT_EQ(applied.check, c.check) << c.name << ": " << applied.refusal.text();
        EXPECT_FALSE(applied.ok()) << c.name;
        // Some cases fail only at their second action, after bytes were written, or at the
        // target's CRC-32. Even then no part of the target may be handed back.
        EXPECT_TRUE(applied.target.empty()) << c.name;
        if (!c.problem.empty()) {
            EXPECT_EQ(applied.refusal.text(), c.problem) << c.name;
        }
        EXPECT_FALSE(applied.refusal.text().empty()) << c.name;
    }
}

// The checks that need the source or the target are applyPatch's alone;
// describe refuses the rest as applyPatch does.
TEST(BpsDescribe, RefusesWhatApplyRefusesWithoutTheSource)
{
    for (const RefusalCase& c : refusalCases()) {
        const formats::patch::bps::Description d = formats::patch::bps::describe(c.patch);
        // These three patches are well formed in themselves, so describe has to accept them. Its
        // loop goes on to the next case here, as the comparisons below are for refusals.
        if (c.check == Check::sourceSize || c.check == Check::sourceCrc || c.check == Check::targetCrc) {
            EXPECT_TRUE(d.ok()) << c.name << ": " << d.refusal.text();
            continue;
        }
        EXPECT_EQ(d.check, c.check) << c.name;
        if (!c.problem.empty()) {
            EXPECT_EQ(d.refusal.text(), c.problem) << c.name;
        }
        // Actions read before the broken one are dropped too, so a refused patch never shows a
        // partial list.
        EXPECT_TRUE(d.actions.empty()) << c.name;
    }
}

// Both values of a failed CRC-32 check, in the same eight-digit form.
TEST(BpsApply, NamesBothCrcsOfAFailedCheck)
{
    Bytes otherSource = kSourceA;
    otherSource[3] = 'D';
    const auto crcText = [](std::uint32_t crc) {
        // Eleven characters hold "0x", eight digits and the closing zero.
        char text[11];
        std::snprintf(text, sizeof text, "0x%08X", crc);
        return std::string(text);
    };
    EXPECT_EQ(formats::patch::bps::applyPatch(otherSource, kPatchA).refusal.text(),
              "the patch was made for a source of CRC-32 " + crcText(formats::patch::crc32(kSourceA)) + "; this one has " +
                  crcText(formats::patch::crc32(otherSource)));

    Bytes damaged = kPatchA;
    damaged[12] ^= 0x01;
    // Only byte 12 was changed, so the last four bytes still hold the CRC-32 of the undamaged
    // patch, and that is the value the message must report as stored.
    const std::uint32_t stored = formats::patch::crc32(std::span<const std::uint8_t>(kPatchA).first(kPatchA.size() - 4));
    const std::uint32_t actual = formats::patch::crc32(std::span<const std::uint8_t>(damaged).first(damaged.size() - 4));
    EXPECT_EQ(formats::patch::bps::applyPatch(kSourceA, damaged).refusal.text(),
              "the patch's bytes give CRC-32 " + crcText(actual) + ", but its last four say " + crcText(stored) +
                  ": the patch is damaged or cut");

    Bytes wrongTarget = kPatchA;
    const std::uint32_t said = formats::patch::crc32(kTargetA) ^ 0xFF000000u;
    // Five bytes from the end is the highest byte of the target's CRC-32, stored last, so this
    // flips the same bits as the XOR with 0xFF000000 above.
    wrongTarget[kPatchA.size() - 5] ^= 0xFF;
    EXPECT_EQ(formats::patch::bps::applyPatch(kSourceA, recrc(wrongTarget)).refusal.text(),
              "the target made has CRC-32 " + crcText(formats::patch::crc32(kTargetA)) + ", but the patch says " +
                  crcText(said));
}

// The patch's own CRC-32 comes before the source's checks, and the source's
// before any action: a damaged patch for another ROM is called damaged.
TEST(BpsApply, ChecksInOrder)
{
    Bytes damaged = kPatchA;
    damaged[12] ^= 0x01;
    // The source has 5 bytes and not 8, so the size check would fail as well if it came first.
    EXPECT_EQ(formats::patch::bps::applyPatch(bytesOf("other"), damaged).check, Check::patchCrc);
    // Breaks several rules at once: the source's CRC-32 is given as 0, and the one action reads 9
    // bytes of a source of 8. With a source of the right size the CRC-32 is named, and with one of
    // 9 bytes the size is named before it.
    const Bytes badAction = withFooter(header({0x88, 0x89, 0x80, 0xA0}), 0, 0);
    EXPECT_EQ(formats::patch::bps::applyPatch(bytesOf("abcdefgh"), badAction).check, Check::sourceCrc);
    EXPECT_EQ(formats::patch::bps::applyPatch(bytesOf("abcdefghi"), badAction).check, Check::sourceSize);
}

}  // namespace
