// The floor of "brimvale-sprite diff A B" for two ROMs of one size: both read
// once, the catalogue frames compared with memcmp and, where they differ,
// pixel by pixel with a population count; the bytes between the frames
// compared with memcmp in blocks, byte by byte only inside a block that
// differs. It prints the tool's lines and exits as the tool does.

#include "bench/tool/FloorFiles.h"
#include "rom/Catalogue.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kFrameBytes = 64;
constexpr int kFrames = 6;

std::string plural(long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

long long differingBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    constexpr std::size_t kBlock = 256;
    long long count = 0;
    for (std::size_t at = 0; at < size; at += kBlock) {
        const std::size_t length = std::min(kBlock, size - at);
        if (std::memcmp(a + at, b + at, length) == 0) continue;
        for (std::size_t i = at; i < at + length; ++i) count += a[i] != b[i];
    }
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const floors::Buffer first = floors::readAll(argv[1]);
    const floors::Buffer second = floors::readAll(argv[2]);
    if (first.size != second.size) return 2;
    const std::uint8_t* a = first.bytes.get();
    const std::uint8_t* b = second.bytes.get();

    std::string text;
    long long frames = 0;
    long long sprites = 0;
    std::vector<std::pair<std::size_t, std::size_t>> covered;
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        bool spriteDiffers = false;
        for (int frame = 0; frame < kFrames; ++frame) {
            const std::size_t at = static_cast<std::size_t>(entry.baseOffset) + kFrameBytes * frame;
            if (at + kFrameBytes > first.size) continue;
            covered.emplace_back(at, at + kFrameBytes);
            if (std::memcmp(a + at, b + at, kFrameBytes) == 0) continue;
            int pixels = 0;
            for (std::size_t row = 0; row < kFrameBytes; row += 2) {
                pixels += std::popcount(static_cast<unsigned>((a[at + row] ^ b[at + row]) |
                                                              (a[at + row + 1] ^ b[at + row + 1])));
            }
            text += std::to_string(entry.index) + '\t' + std::string(entry.label) + "\tframe " +
                    std::to_string(frame) + '\t' + plural(pixels, "pixel", "pixels") + " changed\n";
            ++frames;
            spriteDiffers = true;
        }
        sprites += spriteDiffers;
    }
    std::sort(covered.begin(), covered.end());
    long long outside = 0;
    std::size_t from = 0;
    for (const auto& [begin, end] : covered) {
        if (begin > from) outside += differingBytes(a + from, b + from, begin - from);
        from = std::max(from, end);
    }
    outside += differingBytes(a + from, b + from, first.size - from);

    if (frames == 0 && outside == 0) return 0;
    text += plural(frames, "frame", "frames") + " of " + plural(sprites, "sprite", "sprites") +
            (frames == 1 ? " differs; " : " differ; ") + plural(outside, "byte", "bytes") + " outside the catalogue" +
            (outside == 1 ? " differs.\n" : " differ.\n");
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 1 : 2;
}
