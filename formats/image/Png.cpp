#include "formats/image/Png.h"

#include "core/Quoted.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>

namespace formats::image {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The decoder's own bounds, so that no field of a file makes it allocate more
// than the file could hold: the largest side it takes (the size check then
// asks for far less), the largest chunk it may allocate, and how many
// ancillary chunks it keeps.
constexpr png_uint_32 kMostSide = 16384;
constexpr int kMostKeptChunks = 32;

// The chunks that the pixels need are IHDR, PLTE, tRNS, IDAT and IEND; every
// other known chunk is skipped unread, as unknown ones are. None of these
// changes a pixel here, since no gamma or colour space is applied.
constexpr png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kSkippedChunkCount = 17;

bool startsLikePng(std::span<const std::uint8_t> bytes)
{
    const std::size_t compared = std::min(bytes.size(), kSignature.size());
    return std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(compared), kSignature.begin());
}

std::string chunkKind(std::span<const std::uint8_t, 4> type)
{
    const std::string name(type.begin(), type.end());
    if (name == "tEXt" || name == "zTXt" || name == "iTXt") return "a text chunk";
    if (name == "IDAT") return "an image data chunk";
    if (name == "sPLT") return "a suggested palette chunk";
    if (name == "iCCP") return "a colour profile chunk";
    return "a chunk " + modCore::quoted(name);
}

// Why a chunk claims more bytes than the file holds, or nothing. Each chunk
// is its length, its type, its data and a checksum; the decoder would
// allocate a claimed length before it sees whether the bytes are there, so
// the claims are held against the file first.
std::string oversizedChunk(std::span<const std::uint8_t> bytes)
{
    std::size_t at = kSignature.size();
    while (bytes.size() - at >= 8) {
        const std::size_t length = (std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) |
                                   (std::size_t{bytes[at + 2]} << 8) | std::size_t{bytes[at + 3]};
        const std::span<const std::uint8_t, 4> type = bytes.subspan(at + 4).first<4>();
        const std::size_t left = bytes.size() - at - 8;
        if (length > left) {
            return "it holds " + chunkKind(type) + " of " + modCore::groupedNumber(length) +
                   " bytes, in a file of " + modCore::groupedNumber(bytes.size()) + " bytes";
        }
        if (std::equal(type.begin(), type.end(), "IEND") || left - length < 4) {
            return {};
        }
        at += 8 + length + 4;
    }
    return {};
}

// The state of the decoder or the encoder that must outlive a jump out of
// it: kept by the caller, apart from the frames that the jump discards.
struct Codec {
    std::string error;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
};

struct Decoding : Codec {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* decoding = static_cast<Decoding*>(png_get_io_ptr(png));
    if (length > decoding->bytes.size() - decoding->at) {
        png_error(png, "the file ends before the image does");
    }
    std::memcpy(out, decoding->bytes.data() + decoding->at, length);
    decoding->at += length;
}

// The error pointer given to libpng is always the Codec part.
[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    static_cast<Codec*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

// Warnings are about chunks the reading does not need (a bad checksum of a
// text chunk, say): they change no pixel, so they are not shown.
void onWarning(png_structp, png_const_charp) {}

// Each step that calls the decoder sets its own jump point. False when the
// decoder gave up; decoding.error says why.
bool readHeader(Decoding& decoding)
{
    if (setjmp(png_jmpbuf(decoding.png))) {
        return false;
    }
    png_set_read_fn(decoding.png, &decoding, readFromMemory);
    png_set_user_limits(decoding.png, kMostSide, kMostSide);
    png_set_chunk_malloc_max(decoding.png, decoding.bytes.size());
    png_set_chunk_cache_max(decoding.png, kMostKeptChunks);
    png_set_keep_unknown_chunks(decoding.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(decoding.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    // Our own check of the indices comes with the pixel's position.
    png_set_check_for_invalid_index(decoding.png, 0);
    png_read_info(decoding.png, decoding.info);
    return true;
}

bool readPixels(Decoding& decoding, bool indexed)
{
    png_structp png = decoding.png;
    png_infop info = decoding.info;
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    if (indexed) {
        png_set_packing(png);  // one byte a pixel whatever the bit depth
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 height = png_get_image_height(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    decoding.pixels.assign(rowBytes * height, 0);
    decoding.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        decoding.rows[y] = decoding.pixels.data() + y * rowBytes;
    }
    png_read_image(png, decoding.rows.data());
    png_read_end(png, nullptr);
    return true;
}

std::vector<Argb> paletteOf(const Decoding& decoding)
{
    png_colorp entries = nullptr;
    int count = 0;
    std::vector<Argb> palette;
    if (png_get_PLTE(decoding.png, decoding.info, &entries, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            palette.push_back(argb(entries[i].red, entries[i].green, entries[i].blue));
        }
    }
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p unusedColour = nullptr;
    if (png_get_tRNS(decoding.png, decoding.info, &alphas, &alphaCount, &unusedColour) != 0 && alphas != nullptr) {
        for (int i = 0; i < alphaCount && i < count; ++i) {
            Argb& entry = palette[static_cast<std::size_t>(i)];
            entry = (entry & 0x00FFFFFFu) | static_cast<Argb>(alphas[i]) << 24;
        }
    }
    return palette;
}

ImageRead decode(const std::string& shownName, std::span<const std::uint8_t> bytes, const SizeCheck& sizeCheck)
{
    ImageRead read;
    const auto unreadable = [&shownName, &read](const std::string& why) {
        read.refusal.why = shownName + " is not a readable PNG image: " + why + ".";
        return read;
    };

    Decoding decoding;
    decoding.bytes = bytes;
    decoding.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, static_cast<Codec*>(&decoding), onError, onWarning);
    if (decoding.png == nullptr) {
        return unreadable("the decoder could not start");
    }
    decoding.info = png_create_info_struct(decoding.png);
    struct Release {
        Decoding& decoding;
        ~Release() { png_destroy_read_struct(&decoding.png, &decoding.info, nullptr); }
    } release{decoding};
    if (decoding.info == nullptr) {
        return unreadable("the decoder could not start");
    }

    if (!readHeader(decoding)) {
        return unreadable(decoding.error);
    }
    Image& image = read.image;
    image.width = static_cast<int>(png_get_image_width(decoding.png, decoding.info));
    image.height = static_cast<int>(png_get_image_height(decoding.png, decoding.info));
    image.indexed = png_get_color_type(decoding.png, decoding.info) == PNG_COLOR_TYPE_PALETTE;
    read.refusal.why = sizeCheck(image.width, image.height);
    if (read.refusal) {
        return read;
    }
    if (!readPixels(decoding, image.indexed)) {
        return unreadable(decoding.error);
    }

    const std::size_t pixelCount = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.indexed) {
        image.palette = paletteOf(decoding);
        image.indices.assign(decoding.pixels.begin(), decoding.pixels.begin() + static_cast<std::ptrdiff_t>(pixelCount));
    } else {
        image.colours.reserve(pixelCount);
        for (std::size_t i = 0; i < pixelCount; ++i) {
            const png_byte* rgba = decoding.pixels.data() + 4 * i;
            image.colours.push_back(argb(rgba[0], rgba[1], rgba[2], rgba[3]));
        }
    }
    return read;
}

struct Encoding : Codec {
    std::vector<std::uint8_t>* out = nullptr;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
    encoding->out->insert(encoding->out->end(), data, data + length);
}

void flushMemory(png_structp) {}

// The least bit depth (1, 2, 4 or 8) that holds every palette entry's index
// and every pixel's, even one beyond the palette.
int leastBitDepth(const Image& image)
{
    // The bits of every index together: their highest is the largest's.
    std::size_t largest = image.palette.empty() ? 0 : image.palette.size() - 1;
    if (largest < 128) {
        std::uint8_t bits = 0;
        for (const std::uint8_t index : image.indices) {
            bits |= index;
        }
        largest |= bits;
    }
    int depth = 1;
    while (depth < 8 && largest >> depth != 0) {
        depth *= 2;
    }
    return depth;
}

// The rows to encode: a palette image's own bytes, one an index, which
// libpng packs to the bit depth as it copies each row; four bytes (RGBA) a
// colour for any other.
void fillRows(Encoding& encoding, const Image& image)
{
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    encoding.rows.resize(height);
    if (image.indexed) {
        // libpng reads the rows it is given and never writes to them.
        auto* pixels = const_cast<png_byte*>(image.indices.data());
        for (std::size_t y = 0; y < height; ++y) {
            encoding.rows[y] = pixels + y * width;
        }
        return;
    }
    encoding.pixels.resize(4 * width * height);
    for (std::size_t i = 0; i < width * height; ++i) {
        const Argb colour = image.colours[i];
        png_byte* rgba = encoding.pixels.data() + 4 * i;
        rgba[0] = static_cast<png_byte>(redOf(colour));
        rgba[1] = static_cast<png_byte>(greenOf(colour));
        rgba[2] = static_cast<png_byte>(blueOf(colour));
        rgba[3] = static_cast<png_byte>(alphaOf(colour));
    }
    for (std::size_t y = 0; y < height; ++y) {
        encoding.rows[y] = encoding.pixels.data() + y * 4 * width;
    }
}

// zlib's memory level for an image of this many filtered bytes: a hash table
// of at least four times as many entries as bytes, and zlib's default (8)
// from 8 KiB on. A sprite's rows then deflate to bytes no larger than the
// default makes, without clearing its 64 KiB table twice for every image a
// folder export writes; with fewer entries, packed rows of a few KiB come
// out larger.
int deflateMemoryLevel(std::size_t filteredBytes)
{
    constexpr int kDefaultLevel = 8;
    int level = 1;
    while (level < kDefaultLevel && (std::size_t{1} << (level + 5)) < filteredBytes) {
        ++level;
    }
    return level;
}

// False when the encoder gave up; encoding.error says why.
bool encode(Encoding& encoding, const Image& image)
{
    png_structp png = encoding.png;
    png_infop info = encoding.info;
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &encoding, writeToMemory, flushMemory);
    const auto width = static_cast<png_uint_32>(image.width);
    const auto height = static_cast<png_uint_32>(image.height);
    const int depth = image.indexed ? leastBitDepth(image) : 8;
    const std::size_t rowBits = (image.indexed ? 1 : 32) * static_cast<std::size_t>(depth) * width;
    png_set_compression_mem_level(png, deflateMemoryLevel(height * (1 + (rowBits + 7) / 8)));
    if (image.indexed) {
        png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> entries;
        std::vector<png_byte> alphas;
        for (const Argb colour : image.palette) {
            entries.push_back({static_cast<png_byte>(redOf(colour)), static_cast<png_byte>(greenOf(colour)),
                               static_cast<png_byte>(blueOf(colour))});
            alphas.push_back(static_cast<png_byte>(alphaOf(colour)));
        }
        png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
        // Only as far as the last entry that is not opaque, as the format asks.
        const auto lastSeeThrough = std::find_if(alphas.rbegin(), alphas.rend(), [](png_byte a) { return a != 255; });
        if (lastSeeThrough != alphas.rend()) {
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.rend() - lastSeeThrough), nullptr);
        }
    } else {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    fillRows(encoding, image);
    png_write_info(png, info);
    if (image.indexed) {
        // After the header, which sets the depth of the rows given to that
        // of the file.
        png_set_packing(png);
    }
    png_write_image(png, encoding.rows.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

ImageRead readPng(const std::string& shownName, std::span<const std::uint8_t> bytes, const SizeCheck& sizeCheck)
{
    ImageRead read;
    if (bytes.size() < kSignature.size() || !startsLikePng(bytes)) {
        read.refusal.why = shownName + " is not a PNG image.";
        return read;
    }
    if (const std::string oversized = oversizedChunk(bytes); !oversized.empty()) {
        read.refusal.why = shownName + " is not a readable PNG image: " + oversized + ".";
        return read;
    }
    return decode(shownName, bytes, sizeCheck);
}

ImageWrite writePng(const Image& image)
{
    ImageWrite written;
    Encoding encoding;
    encoding.out = &written.bytes;
    encoding.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, static_cast<Codec*>(&encoding), onError, onWarning);
    if (encoding.png == nullptr) {
        written.refusal.why = "the encoder could not start";
        return written;
    }
    encoding.info = png_create_info_struct(encoding.png);
    struct Release {
        Encoding& encoding;
        ~Release() { png_destroy_write_struct(&encoding.png, &encoding.info); }
    } release{encoding};
    if (encoding.info == nullptr || !encode(encoding, image)) {
        written.bytes.clear();
        written.refusal.why = encoding.error.empty() ? std::string("the encoder could not start") : encoding.error;
    }
    return written;
}

const ImageFormat kPngFormat = {
    .name = "PNG",
    .formatName = "png",
    .extensions = {"png"},
    .signature = kSignature,
    .read = [](const std::string& shownName, std::span<const std::uint8_t> bytes, const SizeCheck& sizeCheck,
               const FrameChoice&) { return readPng(shownName, bytes, sizeCheck); },
    .write = [](const Image& image, const FrameDetails&) { return writePng(image); },
};

}  // namespace formats::image
