/*
 * Reads an animated PNG into palette indices and plays it back, so tests can compare frames
 * without going through the code under test. decodeApng walks the chunks in file order and hands
 * each frame's compressed bytes to frameIndices, which inflates them, undoes the filters and
 * unpacks the bits. A frame is begun by its fcTL, waits as the pending frame, and is finished by
 * either the IDAT stream or an fdAT. coalescedFrames then draws the decoded frames on one canvas,
 * while readWithLibpng gives libpng's separate view of the same bytes.
 */
#include "tests/formats/ApngDecode.h"

#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace formatstest {

namespace {

// PNG stores its numbers most significant byte first, so the bytes 00 00 01 02 give 258. The
// caller must have four bytes at the pointer.
std::uint32_t word(const std::uint8_t* at)
{
    // The cast comes before the shift because a byte of 0x80 or more, promoted to int, would not
    // fit after shifting by 24.
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

int half(const std::uint8_t* at)
{
    return at[0] << 8 | at[1];
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. Ties go to
// a, then b, and this order must match the encoder's. With a = 10, b = 20 and c = 15 the estimate
// is 15, the distances are 5, 5 and 0, and c is returned.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Inflates a frame's data, undoes each row's filter and unpacks its palette
// indices of depth bits each (filters work on whole bytes, one to the left);
// false with the reason when it cannot.
bool frameIndices(const std::vector<std::uint8_t>& data, int depth, ApngFrame& frame, std::string& error)
{
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) {
        error = "a palette image of " + std::to_string(depth) + " bits a pixel";
        return false;
    }
    // Rows are padded to whole bytes: 5 pixels of 2 bits are 10 bits, and (10 + 7) / 8 gives 2
    // bytes. Each row in raw has one more byte in front, its filter type.
    const std::size_t stride = (static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(depth) + 7) / 8;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(frame.height) * (stride + 1));
    uLongf size = raw.size();
    // The size is the buffer's capacity going in and the inflated length coming out. Data longer
    // than the rows makes uncompress fail, and shorter data shows as a smaller size, so both are
    // refused.
    if (uncompress(raw.data(), &size, data.data(), data.size()) != Z_OK || size != raw.size()) {
        error = "a frame's data does not inflate to its rows";
        return false;
    }
    // The row above the first one counts as zeros, which lets the filters that look upwards work
    // on row 0 without a special case.
    std::vector<std::uint8_t> previous(stride, 0);
    std::vector<std::uint8_t> row(stride);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* line = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
        const int filter = line[0];
        for (std::size_t x = 0; x < stride; ++x) {
            const int a = x > 0 ? row[x - 1] : 0;
            const int b = previous[x];
            const int c = x > 0 ? previous[x - 1] : 0;
            // The table is indexed by filter type: none, left, above, average, Paeth. The average
            // is taken in int, so the sum of two bytes keeps its ninth bit.
            const int predictors[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            // This must come before the lookup below, as the table has entries for 0 to 4 only.
            if (filter > 4) {
                error = "row " + std::to_string(y) + " has filter type " + std::to_string(filter);
                return false;
            }
            // Filters add modulo 256, which the cast does: 200 + 100 is stored as 44. The result
            // goes into row, since later bytes of the row predict from unfiltered values.
            row[x] = static_cast<std::uint8_t>(line[1 + x] + predictors[filter]);
        }
        const int perByte = 8 / depth;
        for (int x = 0; x < frame.width; ++x) {
            // The leftmost pixel sits in the highest bits. At depth 2, x = 5 is the second pixel
            // of byte 1, so the shift is 8 - 2 * 2 = 4.
            const int shift = 8 - depth * (x % perByte + 1);
            frame.indices.push_back(static_cast<std::uint8_t>(row[static_cast<std::size_t>(x / perByte)] >> shift &
                                                              ((1 << depth) - 1)));
        }
        previous = row;
    }
    return true;
}

}  // namespace

// Goes through the chunks once, checking each one's bounds and CRC before using its contents. A
// failure returns what was gathered so far together with the reason, so callers must look at error
// first.
DecodedApng decodeApng(std::span<const std::uint8_t> bytes)
{
    DecodedApng result;
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) {
        result.error = "no PNG signature";
        return result;
    }
    std::size_t at = 8;
    std::uint32_t nextSequence = 0;
    std::optional<ApngFrame> pending;  // its fcTL read, its data not yet
    std::vector<std::uint8_t> defaultImage;
    const auto fail = [&result](std::string why) {
        result.error = std::move(why);
        return result;
    };
    while (at < bytes.size()) {
        // Even an empty chunk takes 12 bytes: four each for length, type and CRC.
        if (bytes.size() - at < 12) {
            return fail("a chunk is cut short at byte " + std::to_string(at));
        }
        const std::uint32_t length = word(&bytes[at]);
        // Subtracting from what is left, which is at least 12 here, avoids adding to a length that
        // may be close to the 32-bit limit.
        if (length > bytes.size() - at - 12) {
            return fail("a chunk's length runs past the end at byte " + std::to_string(at));
        }
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = &bytes[at + 8];
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the length + 4.
        const uLong crc = crc32_z(crc32_z(0, nullptr, 0), &bytes[at + 4], length + 4);
        if (crc != word(data + length)) {
            return fail("the CRC of " + type + " is wrong");
        }
        result.chunks.push_back(type);
        at += 12 + length;

        // The IDAT chunks, one stream, end at the first chunk that is not
        // one; when an fcTL came before them, they are the first frame.
        if (type != "IDAT" && !defaultImage.empty() && result.firstFrameIsTheImage && result.frames.empty()) {
            std::string why;
            if (!frameIndices(defaultImage, result.bitDepth, *pending, why)) {
                return fail(why);
            }
            result.frames.push_back(std::move(*pending));
            pending.reset();
        }

        // fcTL and fdAT chunks share one count from 0. With the image as first frame the order is
        // fcTL 0, IDAT, fcTL 1, fdAT 2.
        const auto sequence = [&](const std::uint8_t* where) {
            if (word(where) != nextSequence) {
                return false;
            }
            ++nextSequence;
            return true;
        };
        if (type == "IHDR" && length == 13) {
            result.width = static_cast<int>(word(data));
            result.height = static_cast<int>(word(data + 4));
            result.bitDepth = data[8];
            result.colourType = data[9];
        } else if (type == "PLTE") {
            for (std::uint32_t i = 0; i + 2 < length; i += 3) {
                result.palette.push_back(0xFF000000u | static_cast<std::uint32_t>(data[i]) << 16 |
                                         static_cast<std::uint32_t>(data[i + 1]) << 8 | data[i + 2]);
            }
        } else if (type == "tRNS") {
            // tRNS may be shorter than the palette; entries it does not reach keep the 0xFF alpha
            // that PLTE gave them.
            for (std::uint32_t i = 0; i < length && i < result.palette.size(); ++i) {
                result.palette[i] = (result.palette[i] & 0xFFFFFFu) | static_cast<std::uint32_t>(data[i]) << 24;
            }
        } else if (type == "acTL" && length == 8) {
            result.frameCount = static_cast<int>(word(data));
            result.plays = static_cast<int>(word(data + 4));
        } else if (type == "fcTL" && length == 26) {
            if (pending || !sequence(data)) {
                return fail("an fcTL is out of sequence");
            }
            ApngFrame frame;
            frame.width = static_cast<int>(word(data + 4));
            frame.height = static_cast<int>(word(data + 8));
            frame.left = static_cast<int>(word(data + 12));
            frame.top = static_cast<int>(word(data + 16));
            frame.delayNumerator = half(data + 20);
            frame.delayDenominator = half(data + 22);
            frame.dispose = data[24];
            frame.blend = data[25];
            pending = frame;
        } else if (type == "IDAT") {
            if (pending && result.frames.empty()) {
                result.firstFrameIsTheImage = true;
            }
            defaultImage.insert(defaultImage.end(), data, data + length);
        } else if (type == "fdAT") {
            if (!pending || length < 4 || !sequence(data)) {
                return fail("an fdAT is out of sequence");
            }
            std::string why;
            // The first four bytes of an fdAT are its sequence number; the zlib data starts after
            // them. The frame is completed from this one chunk.
            if (!frameIndices(std::vector<std::uint8_t>(data + 4, data + length), result.bitDepth, *pending, why)) {
                return fail(why);
            }
            result.frames.push_back(std::move(*pending));
            pending.reset();
        } else if (type == "IEND") {
            break;
        }
    }
    // The loop also ends when the bytes run out, so the last chunk recorded tells whether IEND was
    // reached.
    if (result.chunks.empty() || result.chunks.back() != "IEND") {
        return fail("no IEND chunk");
    }
    if (pending) {
        return fail("an fcTL has no frame data");
    }
    return result;
}

// Uses libpng's simplified API in two steps: the first reads the header and gives the size, the
// second converts to the requested format. On failure the message is copied out and the pixels
// stay empty.
PlainPng readWithLibpng(std::span<const std::uint8_t> bytes)
{
    PlainPng result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        result.error = image.message;
        return result;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    // A row stride of 0 means rows packed without gaps, which matches a buffer of width times
    // height words.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        result.error = image.message;
        png_image_free(&image);
        return result;
    }
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels = std::move(pixels);
    return result;
}

// Keeps one canvas through all rounds and stores a copy of it after each frame is drawn. The
// result holds rounds times the number of frames, in playing order.
std::vector<std::vector<std::uint32_t>> coalescedFrames(const DecodedApng& apng, int rounds)
{
    // Fully transparent pixels are all one, transparent black.
    const auto colourOf = [&apng](int index) {
        // An index beyond the palette throws here instead of reading past its end.
        const std::uint32_t colour = apng.palette.at(static_cast<std::size_t>(index));
        return colour >> 24 == 0 ? 0u : colour;
    };
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(apng.width) * static_cast<std::size_t>(apng.height), 0);
    std::vector<std::vector<std::uint32_t>> shown;
    for (int round = 0; round < rounds; ++round) {
        for (const ApngFrame& frame : apng.frames) {
            // Taken before the frame is drawn, since disposal 2 has to bring back exactly this
            // state.
            const std::vector<std::uint32_t> before = canvas;
            for (int y = 0; y < frame.height; ++y) {
                for (int x = 0; x < frame.width; ++x) {
                    const std::uint32_t colour = colourOf(frame.indices[static_cast<std::size_t>(y * frame.width + x)]);
                    std::uint32_t& pixel = canvas.at(static_cast<std::size_t>((frame.top + y) * apng.width + frame.left + x));
                    // Blend 0 replaces the pixel even with a transparent one; otherwise a
                    // transparent pixel leaves what is below.
                    if (frame.blend == 0 || colour != 0) {
                        pixel = colour;
                    }
                }
            }
            // The copy is taken before the disposal, which affects only what the next frame is
            // drawn over.
            shown.push_back(canvas);
            if (frame.dispose == 1) {
                for (int y = 0; y < frame.height; ++y) {
                    for (int x = 0; x < frame.width; ++x) {
                        canvas[static_cast<std::size_t>((frame.top + y) * apng.width + frame.left + x)] = 0;
                    }
                }
            } else if (frame.dispose == 2) {
                canvas = before;
            }
        }
    }
    return shown;
}

}  // namespace formatstest
