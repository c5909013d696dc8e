// Writes the ROMs the tool's benchmark compares and imports, from the demo
// ROM: EVERY has every catalogue frame changed (each byte inverted), so that
// an export of it changes all 68 sprites of the demo; ONE has one sprite's
// frames changed and one byte outside the catalogue.
//
//   make_fixtures DEMO EVERY ONE

#include "bench/tool/FloorFiles.h"
#include "rom/Catalogue.h"

#include <cstdio>

namespace {

constexpr int kSpriteBytes = 6 * 64;

void write(const std::string& path, const floors::Buffer& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.bytes.get(), 1, bytes.size, file) != bytes.size ||
        std::fclose(file) != 0) {
        floors::fail("cannot write " + path);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    floors::Buffer every = floors::readAll(argv[1]);
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        for (int i = 0; i < kSpriteBytes; ++i) every.bytes[static_cast<std::size_t>(entry.baseOffset + i)] ^= 0xFF;
    }
    write(argv[2], every);

    floors::Buffer one = floors::readAll(argv[1]);
    const std::size_t at = static_cast<std::size_t>(rom::catalogue()[5].baseOffset);
    for (int i = 64; i < 128; i += 3) one.bytes[at + static_cast<std::size_t>(i)] ^= 0x81;
    one.bytes[0x1000] ^= 0x01;
    write(argv[3], one);
    return 0;
}
