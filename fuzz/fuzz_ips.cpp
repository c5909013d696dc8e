// Feeds arbitrary images and patches to the IPS reader, and arbitrary pairs
// of images to the patch maker. Applying any patch must give an image or a
// refusal, never more than the format can reach; a patch made from two
// images must give the second back from the first.
//
// Input: two bytes, big-endian, say how many of the rest are the first
// image; the remainder is the patch, and also the second image.

#include "FuzzCheck.h"
#include "IpsPatch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size < 2) return 0;
    const std::span<const std::uint8_t> rest(data + 2, size - 2);
    const std::size_t split = std::min<std::size_t>((std::size_t{data[0]} << 8) | data[1], rest.size());
    const std::vector<std::uint8_t> image(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(split));
    const std::vector<std::uint8_t> patch(rest.begin() + static_cast<std::ptrdiff_t>(split), rest.end());

    const formats::ips::Applied applied = formats::ips::applyPatch(image, patch);
    if (applied.problem.empty()) {
        // The furthest a record reaches is its largest offset and length;
        // a size after "EOF" is three bytes.
        const std::size_t farthest = std::max<std::size_t>(
            {image.size(), formats::ips::kMostOffset + formats::ips::kMostRecordBytes, std::size_t{0xFFFFFF}});
        fuzzCheck(applied.image.size() <= farthest, "a patched image is no larger than the format can reach", input);
        fuzzCheck(patch.size() >= 8, "an accepted patch holds at least its header and end", input);
    } else {
        fuzzCheck(applied.image.empty() && applied.records == 0, "a refused patch gives no image", input);
        fuzzCheckShown(applied.problem, "a refusal of a patch is shown escaped", input);
    }

    const formats::ips::Made made = formats::ips::makePatch(image, patch);
    if (made.problem.empty()) {
        const formats::ips::Applied again = formats::ips::applyPatch(image, made.patch);
        fuzzCheck(again.problem.empty(), "a patch the maker made is accepted", input);
        fuzzCheck(again.image == patch, "a made patch turns the first image into the second", input);
        fuzzCheck(again.records == made.records, "applying a made patch reads the records it was made of", input);
    }
    return 0;
}
