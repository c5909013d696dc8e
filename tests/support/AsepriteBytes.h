/*
 * Builds Aseprite files in memory, so that a test can choose the value of nearly every field.
 * Small writers append little-endian numbers to a growing buffer, the chunk builders fill a
 * payload with them, and chunk() puts the size and type in front. A test gathers the finished
 * chunks into Frame objects, and File::bytes() joins them behind the headers. Values are written
 * as given, without checks against each other, so the caller keeps layer numbers, frame numbers
 * and pixel counts consistent.
 */
#pragma once

// Aseprite files put together byte by byte, field by field as the editor
// saves them, apart from the tool's own reader and writer: the tests build
// each case from chunks and compare what the reader makes of it.

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport::ase {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, so 0x2004 becomes 04 20. Bits above the sixteenth are dropped without an error.
inline void word(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The low half goes first, so 0x00010002 becomes 02 00 01 00.
inline void dword(Bytes& out, std::uint32_t value)
{
    word(out, value & 0xFFFF);
    word(out, value >> 16);
}

// A 16-bit byte count and then the bytes, with no terminating zero. From 65536 bytes on the count
// would wrap while all bytes are still written.
inline void text(Bytes& out, const std::string& value)
{
    word(out, static_cast<unsigned>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

inline void zeros(Bytes& out, std::size_t count) { out.insert(out.end(), count, 0); }

// The stored size counts the chunk's own header, four bytes of size and two of type, so an empty
// payload gives 6.
inline Bytes chunk(unsigned type, const Bytes& data)
{
    Bytes out;
    dword(out, static_cast<std::uint32_t>(6 + data.size()));
    word(out, type);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

constexpr unsigned kVisible = 1;
constexpr unsigned kEditable = 2;
constexpr unsigned kBackground = 8;

struct LayerSpec {
    std::string name;
    unsigned flags = kVisible | kEditable;
    unsigned type = 0;  // 0 image, 1 group, 2 tilemap
    unsigned childLevel = 0;
    unsigned blendMode = 0;
    unsigned opacity = 255;
};

inline Bytes layerChunk(const LayerSpec& layer)
{
    Bytes data;
    word(data, layer.flags);
    word(data, layer.type);
    word(data, layer.childLevel);
    word(data, 0);
    word(data, 0);
    word(data, layer.blendMode);
    data.push_back(static_cast<std::uint8_t>(layer.opacity));
    zeros(data, 3);
    text(data, layer.name);
    // Only a tilemap layer has this field; written for another type it would be stray bytes after
    // the name.
    if (layer.type == 2) {
        dword(data, 0);  // tileset index
    }
    return chunk(0x2004, data);
}

// The 16 bytes that every kind of cel starts with; type is 0 for raw pixels, 1 for a link and 2
// for compressed pixels. Position and z are signed and pass through 16 bits in two's complement,
// so an x of -1 is stored as FF FF.
inline Bytes celHeader(unsigned layer, int x, int y, unsigned type, unsigned opacity = 255, int z = 0)
{
    Bytes data;
    word(data, layer);
    word(data, static_cast<unsigned>(static_cast<std::uint16_t>(x)));
    word(data, static_cast<unsigned>(static_cast<std::uint16_t>(y)));
    data.push_back(static_cast<std::uint8_t>(opacity));
    word(data, type);
    word(data, static_cast<unsigned>(static_cast<std::uint16_t>(z)));
    zeros(data, 5);
    return data;
}

// pixels: width x height, the file's bytes a pixel, row by row.
inline Bytes rawCel(unsigned layer, int x, int y, unsigned width, unsigned height, const Bytes& pixels,
                    unsigned opacity = 255, int z = 0)
{
    Bytes data = celHeader(layer, x, y, 0, opacity, z);
    word(data, width);
    word(data, height);
    data.insert(data.end(), pixels.begin(), pixels.end());
    return chunk(0x2005, data);
}

inline Bytes zlibOf(const Bytes& plain)
{
    // compressBound gives the worst case for the buffer; compress then overwrites size with the
    // length really used, and the resize below cuts off the unused tail.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes packed(size);
    if (compress(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size())) != Z_OK) {
        throw std::runtime_error("compress failed");
    }
    packed.resize(size);
    return packed;
}

inline Bytes compressedCel(unsigned layer, int x, int y, unsigned width, unsigned height, const Bytes& pixels,
                           unsigned opacity = 255, int z = 0)
{
    Bytes data = celHeader(layer, x, y, 2, opacity, z);
    word(data, width);
    word(data, height);
    const Bytes packed = zlibOf(pixels);
    data.insert(data.end(), packed.begin(), packed.end());
    return chunk(0x2005, data);
}

// A link carries a frame number in place of a size and pixels.
inline Bytes linkedCel(unsigned layer, unsigned frame)
{
    Bytes data = celHeader(layer, 0, 0, 1);
    word(data, frame);
    return chunk(0x2005, data);
}

// A new palette chunk of the colours as 0xAARRGGBB, entries from first on.
inline Bytes paletteChunk(const std::vector<std::uint32_t>& colours, unsigned first = 0)
{
    Bytes data;
    // The palette's size, then the first and last index, both inclusive: three colours from entry
    // 2 on give 5, 2 and 4. An empty list at 0 would wrap the last index to 0xFFFFFFFF.
    dword(data, static_cast<std::uint32_t>(first + colours.size()));
    dword(data, first);
    dword(data, static_cast<std::uint32_t>(first + colours.size() - 1));
    zeros(data, 8);
    for (const std::uint32_t colour : colours) {
        // Zero flags: no name follows this entry's colour.
        word(data, 0);
        // The file wants red, green, blue, alpha, so 0x80FF4020 is written as FF 40 20 80.
        data.push_back(static_cast<std::uint8_t>(colour >> 16));
        data.push_back(static_cast<std::uint8_t>(colour >> 8));
        data.push_back(static_cast<std::uint8_t>(colour));
        data.push_back(static_cast<std::uint8_t>(colour >> 24));
    }
    return chunk(0x2019, data);
}

// An old palette chunk (0x0004, or 0x0011 with channels of 0 to 63) of one
// packet: the colours as 0xRRGGBB after skip entries.
inline Bytes oldPaletteChunk(unsigned type, const std::vector<std::uint32_t>& colours, unsigned skip = 0)
{
    Bytes data;
    word(data, 1);
    data.push_back(static_cast<std::uint8_t>(skip));
    // The count has one byte, so 256 colours are stored as 0, which the format reads as 256.
    data.push_back(static_cast<std::uint8_t>(colours.size()));
    for (const std::uint32_t colour : colours) {
        // Channels are not scaled for type 0x0011; the caller passes values already within 0 to
        // 63.
        data.push_back(static_cast<std::uint8_t>(colour >> 16));
        data.push_back(static_cast<std::uint8_t>(colour >> 8));
        data.push_back(static_cast<std::uint8_t>(colour));
    }
    return chunk(type, data);
}

// A tags chunk of one tag over frames from to to.
inline Bytes tagsChunk(const std::string& name, unsigned from, unsigned to)
{
    Bytes data;
    word(data, 1);
    zeros(data, 8);
    word(data, from);
    word(data, to);
    data.push_back(0);
    word(data, 0);
    zeros(data, 6);
    zeros(data, 3);
    data.push_back(0);
    text(data, name);
    return chunk(0x2018, data);
}

struct Frame {
    // Written in this order, which matters because cels refer to layers by the order of the layer
    // chunks.
    std::vector<Bytes> chunks;
    unsigned duration = 100;
};

// The whole file: the 128-byte header, then each frame with its chunks.
struct File {
    unsigned width = 16;
    unsigned height = 16;
    unsigned depth = 8;
    std::uint32_t flags = 1;
    unsigned transparentIndex = 0;
    std::vector<Frame> frames;

    Bytes bytes() const
    {
        Bytes out;
        // Holds the place of the file size, which is known only once all frames are written.
        dword(out, 0);
        word(out, 0xA5E0);
        word(out, static_cast<unsigned>(frames.size()));
        word(out, width);
        word(out, height);
        word(out, depth);
        dword(out, flags);
        word(out, 100);
        dword(out, 0);
        dword(out, 0);
        out.push_back(static_cast<std::uint8_t>(transparentIndex));
        zeros(out, 3);
        word(out, 0);
        out.push_back(1);
        out.push_back(1);
        // The fields above take 36 bytes; the other 92 of the header are zero.
        out.resize(128, 0);
        for (const Frame& frame : frames) {
            // Collected first because the frame header in front of it states its length.
            Bytes body;
            for (const Bytes& c : frame.chunks) {
                body.insert(body.end(), c.begin(), c.end());
            }
            // The 16 bytes of the frame header count towards its size.
            dword(out, static_cast<std::uint32_t>(16 + body.size()));
            word(out, 0xF1FA);
            // The old 16-bit count stops at 0xFFFF; the 32-bit field below holds the full number.
            word(out, frame.chunks.size() < 0xFFFF ? static_cast<unsigned>(frame.chunks.size()) : 0xFFFF);
            word(out, frame.duration);
            zeros(out, 2);
            dword(out, static_cast<std::uint32_t>(frame.chunks.size()));
            out.insert(out.end(), body.begin(), body.end());
        }
        // Includes the header itself, and replaces the four placeholder bytes low byte first.
        const auto size = static_cast<std::uint32_t>(out.size());
        for (int i = 0; i < 4; ++i) {
            out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        }
        return out;
    }
};

// width x height pixels of one byte each, all value.
inline Bytes filled(unsigned width, unsigned height, std::uint8_t value, unsigned bytesPerPixel = 1)
{
    // Widened before multiplying, so the product is not computed in unsigned. The value fills each
    // byte, not each pixel.
    return Bytes(static_cast<std::size_t>(width) * height * bytesPerPixel, value);
}

}  // namespace testsupport::ase
