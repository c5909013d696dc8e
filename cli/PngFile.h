#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// "-" in place of a file name: standard input or standard output.
constexpr std::string_view kStandardStream = "-";

// A PNG image as its file holds it. A palette image keeps its palette (with
// the alpha of its transparency chunk) and each pixel's raw index, which may
// lie beyond the palette; any other image has each pixel as a colour.
struct PngImage {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<QRgb> palette;  // palette images only
    std::vector<int> indices;   // palette images only: one per pixel, row by row
    std::vector<QRgb> colours;  // other images: one per pixel, row by row

    int indexAt(int x, int y) const { return indices[static_cast<std::size_t>(y * width + x)]; }
    QRgb colourAt(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

struct PngRead {
    PngImage image;
    std::string problem;  // empty when the image was read
};

// An image file as messages name it: quoted, or "standard input" for "-".
std::string imageInputName(const std::string& path);

// Says, from the header's width and height, why the image cannot be used,
// or nothing; no pixel is decoded for an image it turns away.
using SizeCheck = std::function<std::string(int width, int height)>;

// Reads a PNG file, and only a PNG file; "-" reads standard input. The
// signature and the header are checked before the rest is read, and no more
// than a bounded number of bytes is read, so that an endless stream or a
// huge file is refused at once. Problems come back in our own words, naming
// the file; the decoder prints nothing.
PngRead readPng(const std::string& path, const SizeCheck& sizeCheck);

// The same for the bytes of a file already read; path names it in messages.
PngRead readPngBytes(const std::string& path, std::span<const std::uint8_t> bytes, const SizeCheck& sizeCheck);

// Writes the image as a PNG: to standard output for "-", else in place of
// path as a whole or not at all. Empty on success, else what went wrong,
// naming the file and what became of the one that was there.
std::string writePng(const std::string& path, const QImage& image);

}  // namespace cli
