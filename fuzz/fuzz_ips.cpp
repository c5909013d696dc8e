// Feeds arbitrary images and patches to the IPS reader, and arbitrary pairs
// of images to the patch maker. Applying a patch must give what a plain
// applier written here gives, byte for byte and record for record, or a
// refusal where that applier finds the patch damaged; a patch made from two
// images must give the second back from the first.
//
// Input: two bytes, big-endian, say how many of the rest are the first
// image; the remainder is the patch, and also the second image.

#include "formats/patch/IpsPatch.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

struct PlainRecord {
    std::size_t patchOffset = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
    bool repeat = false;
};

struct PlainApplied {
    std::vector<std::uint8_t> image;
    std::vector<PlainRecord> records;
    bool sized = false;
};

// "PATCH"; records of a 3-byte offset and a 2-byte length and that many
// bytes, or a length of 0, a 2-byte count (not 0) and the byte to repeat;
// "EOF"; then nothing or a 3-byte size. Writing past the end grows the
// image with zeros. Nothing for a patch that breaks any of it.
std::optional<PlainApplied> plainApply(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch)
{
    const auto number = [&patch](std::size_t at, int count) {
        std::size_t value = 0;
        for (int i = 0; i < count; ++i) value = value * 256 + patch[at + static_cast<std::size_t>(i)];
        return value;
    };
    const std::string_view text(reinterpret_cast<const char*>(patch.data()), patch.size());
    if (!text.starts_with("PATCH")) return std::nullopt;
    PlainApplied applied;
    applied.image.assign(image.begin(), image.end());
    std::size_t at = 5;
    for (;;) {
        if (at + 3 > patch.size()) return std::nullopt;
        if (text.substr(at, 3) == "EOF") {
            at += 3;
            break;
        }
        if (at + 5 > patch.size()) return std::nullopt;
        PlainRecord record{at, number(at, 3), number(at + 3, 2), false};
        at += 5;
        std::vector<std::uint8_t> bytes;
        if (record.length == 0) {
            if (at + 3 > patch.size()) return std::nullopt;
            record.repeat = true;
            record.length = number(at, 2);
            if (record.length == 0) return std::nullopt;
            bytes.assign(record.length, patch[at + 2]);
            at += 3;
        } else {
            if (at + record.length > patch.size()) return std::nullopt;
            bytes.assign(patch.begin() + static_cast<std::ptrdiff_t>(at),
                         patch.begin() + static_cast<std::ptrdiff_t>(at + record.length));
            at += record.length;
        }
        if (applied.image.size() < record.offset + bytes.size()) applied.image.resize(record.offset + bytes.size(), 0);
        std::copy(bytes.begin(), bytes.end(), applied.image.begin() + static_cast<std::ptrdiff_t>(record.offset));
        applied.records.push_back(record);
    }
    if (patch.size() - at == 3) {
        applied.image.resize(number(at, 3), 0);
        applied.sized = true;
    } else if (patch.size() != at) {
        return std::nullopt;
    }
    return applied;
}

void checkApplied(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch, std::string_view input)
{
    const formats::patch::ips::Applied applied = formats::patch::ips::applyPatch(image, patch);
    const std::optional<PlainApplied> plain = plainApply(image, patch);
    if (!plain) {
        fuzzCheck(static_cast<bool>(applied.refusal), "a patch the plain applier finds damaged is refused", input);
        fuzzCheck(applied.image.empty() && applied.records == 0 && applied.listed.empty(),
                  "a refused patch gives no image and no record", input);
        fuzzCheckShown(applied.refusal.text(), "a refusal of a patch is shown escaped", input);
        return;
    }
    fuzzCheck(!applied.refusal, "a patch the plain applier takes is applied", input);
    fuzzCheck(applied.image == plain->image, "the patched image is the plain applier's, byte for byte", input);
    fuzzCheck(applied.records == plain->records.size(), "every record of the patch is counted", input);
    fuzzCheck(applied.sized == plain->sized, "a size after \"EOF\" is told apart", input);
    std::size_t repeats = 0;
    std::size_t written = 0;
    std::size_t repeatWritten = 0;
    std::size_t reach = 0;
    for (const PlainRecord& record : plain->records) {
        repeats += record.repeat ? 1 : 0;
        written += record.length;
        repeatWritten += record.repeat ? record.length : 0;
        reach = std::max(reach, record.offset + record.length);
    }
    fuzzCheck(applied.repeatRecords == repeats, "repeat records are counted", input);
    fuzzCheck(applied.bytesWritten == written, "the bytes written by all records are counted", input);
    fuzzCheck(applied.repeatBytes == repeatWritten, "the bytes written by repeat records are counted", input);
    fuzzCheck(applied.reach == reach, "the reach is the end of the furthest record", input);
    const std::size_t listed = std::min(plain->records.size(), formats::patch::ips::kMostListedRecords);
    fuzzCheck(applied.listed.size() == listed, "the first records are listed", input);
    for (std::size_t i = 0; i < listed; ++i) {
        const formats::patch::ips::Record& record = applied.listed[i];
        const PlainRecord& expected = plain->records[i];
        fuzzCheck(record.patchOffset == expected.patchOffset && record.offset == expected.offset &&
                      record.length == expected.length && record.repeat == expected.repeat,
                  "each listed record is the patch's, in patch order", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size < 2) return 0;
    const std::span<const std::uint8_t> rest(data + 2, size - 2);
    const std::size_t split = std::min<std::size_t>((std::size_t{data[0]} << 8) | data[1], rest.size());
    const std::vector<std::uint8_t> image(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(split));
    const std::vector<std::uint8_t> patch(rest.begin() + static_cast<std::ptrdiff_t>(split), rest.end());

    checkApplied(image, patch, input);

    const formats::patch::ips::Made made = formats::patch::ips::makePatch(image, patch);
    if (!made.refusal) {
        const formats::patch::ips::Applied again = formats::patch::ips::applyPatch(image, made.patch);
        fuzzCheck(!again.refusal, "a patch the maker made is accepted", input);
        fuzzCheck(again.image == patch, "a made patch turns the first image into the second", input);
        fuzzCheck(again.records == made.records, "applying a made patch reads the records it was made of", input);
        const std::optional<PlainApplied> plain = plainApply(image, made.patch);
        fuzzCheck(plain && plain->image == patch, "a made patch turns the first image into the second plainly", input);
    }
    return 0;
}
