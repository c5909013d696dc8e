#pragma once

// A plain reading and writing of PNG for the fuzz targets to compare with,
// apart from formats/image/Png.cpp: libpng's classic interface with no
// transformation but the interlace's, and every sample unpacked, widened,
// rounded and made transparent here, by hand, as the PNG format defines it.

#include "formats/Colour.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plainPng {

// An image as a PNG holds it: for a palette image the palette (alpha from
// tRNS) and each pixel's index, for any other each pixel's colour at 8 bits.
struct Decoded {
    bool ok = false;
    std::string error;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    int bitDepth = 0;
    bool indexed = false;
    std::vector<formats::Argb> palette;
    std::vector<std::uint8_t> indices;
    std::vector<formats::Argb> colours;
};

namespace detail {

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::string error;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
};

inline void read(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > reader->bytes.size() - reader->at) png_error(png, "short file");
    for (png_size_t i = 0; i < length; ++i) out[i] = reader->bytes[reader->at + i];
    reader->at += length;
}

[[noreturn]] inline void fail(png_structp png, png_const_charp message)
{
    static_cast<Reader*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

inline void ignore(png_structp, png_const_charp) {}

// The header, then, if the size is at most mostSide each way, every row.
inline bool decode(Reader& reader, png_uint_32 mostSide, bool& small)
{
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_set_read_fn(reader.png, &reader, read);
    // No chunk holds more than the file, so that a claimed length is not
    // allocated before its bytes are seen.
    png_set_chunk_malloc_max(reader.png, reader.bytes.size());
    png_read_info(reader.png, reader.info);
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    small = width <= mostSide && height <= mostSide;
    if (!small) return true;
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    const std::size_t rowBytes = png_get_rowbytes(reader.png, reader.info);
    reader.pixels.assign(rowBytes * height, 0);
    for (png_uint_32 y = 0; y < height; ++y) reader.rows.push_back(reader.pixels.data() + y * rowBytes);
    png_read_image(reader.png, reader.rows.data());
    png_read_end(reader.png, nullptr);
    return true;
}

// Sample c of pixel x of a row, as the file holds it: depth bits, packed
// from the most significant bit, or two bytes big-endian at 16.
inline unsigned sample(const png_byte* row, png_uint_32 x, int channels, int c, int depth)
{
    const std::size_t index = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
    if (depth == 16) return static_cast<unsigned>(row[2 * index]) << 8 | row[2 * index + 1];
    if (depth == 8) return row[index];
    const std::size_t bit = index * static_cast<std::size_t>(depth);
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// A sample of depth bits as 8 bits: the nearest of value * 255 / max.
inline int eightBits(unsigned value, int depth)
{
    const unsigned max = (1u << depth) - 1;
    return static_cast<int>((value * 255 + max / 2) / max);
}

// Whether a chunk, up to the end chunk, claims more bytes than follow its
// type: libpng allocates some chunks' claimed length before it reads them.
inline bool claimsTooMuch(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 8) return true;
        if (bytes[at + 4] == 'I' && bytes[at + 5] == 'E' && bytes[at + 6] == 'N' && bytes[at + 7] == 'D') return false;
        at += 12 + length;
    }
    return false;
}

// The file with only the chunks the pixels need: the critical ones (their
// type begins with a capital) and tRNS, and any whose type is not four
// letters, for libpng to refuse; the rest of a file cut inside a
// chunk stays, for libpng to refuse.
inline std::vector<std::uint8_t> pixelChunks(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> kept(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, bytes.size())));
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12) break;
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const bool letters = std::all_of(type.begin(), type.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
        if (!letters || (type[0] >= 'A' && type[0] <= 'Z') || type == "tRNS") {
            kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
        }
        at += 12 + length;
        if (type == "IEND") return kept;
    }
    kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at, bytes.size())), bytes.end());
    return kept;
}

}  // namespace detail

// The image of a PNG file's pixel chunks, or in error why libpng refused
// them (or a chunk that claims more than the file holds). An image wider or
// higher than mostSide is not decoded past its header (ok, with no pixel).
inline Decoded decode(std::span<const std::uint8_t> bytes, png_uint_32 mostSide)
{
    Decoded decoded;
    if (bytes.size() >= 8 && detail::claimsTooMuch(bytes)) {
        decoded.error = "a chunk claims more than the file holds";
        return decoded;
    }
    const std::vector<std::uint8_t> kept = detail::pixelChunks(bytes);
    detail::Reader reader;
    reader.bytes = kept;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, detail::fail, detail::ignore);
    reader.info = png_create_info_struct(reader.png);
    bool small = false;
    const bool read = detail::decode(reader, mostSide, small);
    if (!read) {
        decoded.error = reader.error;
        png_destroy_read_struct(&reader.png, &reader.info, nullptr);
        return decoded;
    }
    decoded.ok = true;
    decoded.width = png_get_image_width(reader.png, reader.info);
    decoded.height = png_get_image_height(reader.png, reader.info);
    decoded.colourType = png_get_color_type(reader.png, reader.info);
    decoded.bitDepth = png_get_bit_depth(reader.png, reader.info);
    decoded.indexed = decoded.colourType == PNG_COLOR_TYPE_PALETTE;
    if (!small) {
        png_destroy_read_struct(&reader.png, &reader.info, nullptr);
        return decoded;
    }

    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(reader.png, reader.info, &entries, &count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p key = nullptr;
    const bool keyed = png_get_tRNS(reader.png, reader.info, &alphas, &alphaCount, &key) != 0;
    for (int i = 0; i < count; ++i) {
        const int alpha = keyed && alphas != nullptr && i < alphaCount ? alphas[i] : 255;
        decoded.palette.push_back(formats::argb(entries[i].red, entries[i].green, entries[i].blue, alpha));
    }

    const int depth = decoded.bitDepth;
    const int type = decoded.colourType;
    const int channels = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE ? 1
                         : type == PNG_COLOR_TYPE_GRAY_ALPHA                           ? 2
                         : type == PNG_COLOR_TYPE_RGB                                  ? 3
                                                                                       : 4;
    for (png_uint_32 y = 0; y < decoded.height; ++y) {
        const png_byte* row = reader.rows[y];
        for (png_uint_32 x = 0; x < decoded.width; ++x) {
            const auto at = [&](int c) { return detail::sample(row, x, channels, c, depth); };
            const auto wide = [&](int c) { return detail::eightBits(at(c), depth); };
            if (decoded.indexed) {
                decoded.indices.push_back(static_cast<std::uint8_t>(at(0)));
            } else if (type == PNG_COLOR_TYPE_GRAY) {
                const bool clear = keyed && key != nullptr && at(0) == key->gray;
                decoded.colours.push_back(formats::argb(wide(0), wide(0), wide(0), clear ? 0 : 255));
            } else if (type == PNG_COLOR_TYPE_RGB) {
                const bool clear =
                    keyed && key != nullptr && at(0) == key->red && at(1) == key->green && at(2) == key->blue;
                decoded.colours.push_back(formats::argb(wide(0), wide(1), wide(2), clear ? 0 : 255));
            } else if (type == PNG_COLOR_TYPE_GRAY_ALPHA) {
                decoded.colours.push_back(formats::argb(wide(0), wide(0), wide(0), wide(1)));
            } else {
                decoded.colours.push_back(formats::argb(wide(0), wide(1), wide(2), wide(3)));
            }
        }
    }
    png_destroy_read_struct(&reader.png, &reader.info, nullptr);
    return decoded;
}

// An image to encode: each pixel's samples as the file is to hold them.
struct Encodable {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = PNG_COLOR_TYPE_PALETTE;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlphas;  // tRNS of a palette image; empty for none
    std::optional<png_color_16> key;      // tRNS of a grey or RGB image
    std::vector<unsigned> samples;        // channels a pixel, row by row
};

namespace detail {

struct Writer {
    std::vector<std::uint8_t> out;
    std::string error;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
};

inline void write(png_structp png, png_bytep data, png_size_t length)
{
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    writer->out.insert(writer->out.end(), data, data + length);
}

inline void flush(png_structp) {}

[[noreturn]] inline void failWriting(png_structp png, png_const_charp message)
{
    static_cast<Writer*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

inline bool encode(Writer& writer, const Encodable& image)
{
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_set_write_fn(writer.png, &writer, write, flush);
    // A damaged file's index past the palette is written as it is asked for.
    png_set_check_for_invalid_index(writer.png, 0);
    // The fastest deflate: only the decoded pixels matter here.
    png_set_compression_level(writer.png, 1);
    png_set_IHDR(writer.png, writer.info, image.width, image.height, image.bitDepth, image.colourType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) {
        png_set_PLTE(writer.png, writer.info, image.palette.data(), static_cast<int>(image.palette.size()));
    }
    if (!image.paletteAlphas.empty()) {
        png_set_tRNS(writer.png, writer.info, image.paletteAlphas.data(), static_cast<int>(image.paletteAlphas.size()),
                     nullptr);
    } else if (image.key) {
        png_color_16 key = *image.key;
        png_set_tRNS(writer.png, writer.info, nullptr, 0, &key);
    }
    png_write_info(writer.png, writer.info);
    const int type = image.colourType;
    const int channels = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE ? 1
                         : type == PNG_COLOR_TYPE_GRAY_ALPHA                           ? 2
                         : type == PNG_COLOR_TYPE_RGB                                  ? 3
                                                                                       : 4;
    const std::size_t rowBits = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(channels) *
                                static_cast<std::size_t>(image.bitDepth);
    const std::size_t rowBytes = (rowBits + 7) / 8;
    writer.pixels.assign(rowBytes * image.height, 0);
    for (png_uint_32 y = 0; y < image.height; ++y) {
        png_byte* row = writer.pixels.data() + y * rowBytes;
        writer.rows.push_back(row);
        for (std::size_t s = 0; s < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(channels); ++s) {
            const unsigned value = image.samples[y * image.width * static_cast<std::size_t>(channels) + s];
            if (image.bitDepth == 16) {
                row[2 * s] = static_cast<png_byte>(value >> 8);
                row[2 * s + 1] = static_cast<png_byte>(value);
            } else if (image.bitDepth == 8) {
                row[s] = static_cast<png_byte>(value);
            } else {
                const std::size_t bit = s * static_cast<std::size_t>(image.bitDepth);
                row[bit / 8] = static_cast<png_byte>(row[bit / 8] | value << (8 - image.bitDepth - static_cast<int>(bit % 8)));
            }
        }
    }
    png_write_image(writer.png, writer.rows.data());
    png_write_end(writer.png, nullptr);
    return true;
}

}  // namespace detail

// The PNG file of the image; empty when libpng refuses it.
inline std::vector<std::uint8_t> encode(const Encodable& image)
{
    detail::Writer writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, detail::failWriting, detail::ignore);
    writer.info = png_create_info_struct(writer.png);
    const bool written = detail::encode(writer, image);
    png_destroy_write_struct(&writer.png, &writer.info);
    if (!written) std::fprintf(stderr, "libpng could not write the image: %s\n", writer.error.c_str());
    return written ? writer.out : std::vector<std::uint8_t>();
}

}  // namespace plainPng
