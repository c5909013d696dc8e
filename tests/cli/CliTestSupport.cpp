#include "CliTestSupport.h"

#include "Catalogue.h"
#include "FrameMath.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace clitest {

bool fileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

Bytes spriteBytes(const Bytes& rom, int sprite, int firstFrame, int frameCount)
{
    const auto begin = rom.begin() + rom::frameOffset(rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset, firstFrame);
    return {begin, begin + 64 * frameCount};
}

ToolRun runSprite(const std::vector<std::string>& arguments, const std::optional<std::string>& stdoutPath)
{
    return runProgram(BRIMVALE_SPRITE, arguments, stdoutPath);
}

IndexGrid patternGrid(int height, int indexCount)
{
    IndexGrid grid;
    grid.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            grid.indices.push_back((x + 3 * y + y / 16 + (x * y) / 7) % indexCount);
        }
    }
    return grid;
}

IndexGrid readIndices(const std::string& path)
{
    const QImage image(QString::fromStdString(path), "png");
    IndexGrid grid;
    grid.width = image.width();
    grid.height = image.height();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            grid.indices.push_back(image.pixelIndex(x, y));
        }
    }
    return grid;
}

QImage colourImage(const IndexGrid& grid, const QList<QRgb>& colours, QImage::Format format)
{
    QImage image(grid.width, grid.height, format);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            image.setPixel(x, y, colours.at(grid.at(x, y)));
        }
    }
    return image;
}

QImage paletteImage(const IndexGrid& grid, const QList<QRgb>& colours)
{
    QImage image(grid.width, grid.height, QImage::Format_Indexed8);
    image.setColorTable(colours);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            image.setPixel(x, y, static_cast<uint>(grid.at(x, y)));
        }
    }
    return image;
}

QList<QRgb> displayColours()
{
    return {qRgb(0xFF, 0xFF, 0xFF), qRgb(0xFF, 0xC0, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0x00, 0x00)};
}

void savePng(const QImage& image, const std::string& path)
{
    ASSERT_TRUE(image.save(QString::fromStdString(path), "png")) << path;
}

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

std::uint32_t readBigEndian(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

void appendBigEndian(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t crc32(const Bytes& bytes, std::size_t from)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void appendChunk(Bytes& png, std::string_view type, const Bytes& data)
{
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    appendBigEndian(png, crc32(png, typeAt));
}

}  // namespace

std::vector<PngChunk> pngChunks(const Bytes& png)
{
    std::vector<PngChunk> chunks;
    if (png.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin(),
                                                         [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
        return chunks;
    }
    std::size_t at = kPngSignature.size();
    while (at + 12 <= png.size()) {
        const std::uint32_t length = readBigEndian(png, at);
        if (at + 12 + length > png.size()) {
            break;
        }
        PngChunk chunk;
        chunk.type.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        chunk.data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

Bytes handMadePng(int width, int height, int bitDepth, int colourType, const std::vector<int>& values,
                  const std::vector<QRgb>& palette)
{
    Bytes png(kPngSignature.begin(), kPngSignature.end());

    Bytes header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    appendChunk(png, "IHDR", header);

    if (!palette.empty()) {
        Bytes entries;
        for (const QRgb colour : palette) {
            entries.insert(entries.end(), {static_cast<std::uint8_t>(qRed(colour)),
                                           static_cast<std::uint8_t>(qGreen(colour)),
                                           static_cast<std::uint8_t>(qBlue(colour))});
        }
        appendChunk(png, "PLTE", entries);
        // Alpha as a tRNS chunk, up to the last entry that is not opaque.
        Bytes alphas;
        for (const QRgb colour : palette) {
            alphas.push_back(static_cast<std::uint8_t>(qAlpha(colour)));
        }
        while (!alphas.empty() && alphas.back() == 255) {
            alphas.pop_back();
        }
        if (!alphas.empty()) {
            appendChunk(png, "tRNS", alphas);
        }
    }

    // Each row: filter type 0, then the values packed most significant first.
    QByteArray raw;
    const int perByte = 8 / bitDepth;
    for (int y = 0; y < height; ++y) {
        raw.append('\0');
        for (int x = 0; x < width; x += perByte) {
            int packed = 0;
            for (int k = 0; k < perByte; ++k) {
                const int value = x + k < width ? values[static_cast<std::size_t>(y * width + x + k)] : 0;
                packed |= value << (8 - bitDepth * (k + 1));
            }
            raw.append(static_cast<char>(packed));
        }
    }
    // qCompress puts the length in four bytes in front of the zlib stream.
    const QByteArray compressed = qCompress(raw).mid(4);
    appendChunk(png, "IDAT", Bytes(compressed.begin(), compressed.end()));
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace clitest
