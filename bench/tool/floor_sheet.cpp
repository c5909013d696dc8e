// The floor of "brimvale-sprite sheet ROM OUT.png --scale N": the sheet's
// pixels at 1x (read from a PNG the tool wrote beforehand; making them is the
// tool's own work, and a few kilobytes), enlarged N times into one image in
// memory, then written by libpng as a 4-bit palette PNG at libpng's default
// settings, as a new file beside OUT, flushed, renamed over it and the
// folder flushed: the same visible and durable result.
//
//   floor_sheet SHEET_AT_1X.png SCALE OUT.png

#include "bench/tool/FloorFiles.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Pixels {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_color> palette;
    std::vector<png_byte> indices;  // one a pixel
};

Pixels readSheet(const std::string& path)
{
    const floors::Buffer file = floors::readAll(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.bytes.get(), file.size)) floors::fail("cannot decode " + path);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    Pixels pixels;
    pixels.width = image.width;
    pixels.height = image.height;
    pixels.indices.resize(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colours(PNG_IMAGE_COLORMAP_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.indices.data(), 0, colours.data())) {
        floors::fail("cannot decode " + path);
    }
    for (png_uint_32 entry = 0; entry < image.colormap_entries; ++entry) {
        pixels.palette.push_back({colours[3 * entry], colours[3 * entry + 1], colours[3 * entry + 2]});
    }
    return pixels;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const Pixels small = readSheet(argv[1]);
    const int scale = std::atoi(argv[2]);
    const std::string out = argv[3];

    const png_uint_32 width = small.width * static_cast<png_uint_32>(scale);
    const png_uint_32 height = small.height * static_cast<png_uint_32>(scale);
    std::vector<png_byte> image(static_cast<std::size_t>(width) * height);
    // Each row of the small sheet enlarged once, then copied down.
    for (png_uint_32 y = 0; y < small.height; ++y) {
        const png_byte* from = small.indices.data() + static_cast<std::size_t>(y) * small.width;
        png_byte* row = image.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(scale) * width;
        if (scale == 1) {
            std::memcpy(row, from, width);
            continue;
        }
        for (png_uint_32 x = 0; x < small.width; ++x) std::memset(row + x * static_cast<png_uint_32>(scale), from[x], static_cast<std::size_t>(scale));
        for (int copy = 1; copy < scale; ++copy) std::memcpy(row + static_cast<std::size_t>(copy) * width, row, width);
    }

    std::vector<png_byte> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) floors::fail("cannot encode " + out);
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, small.palette.data(), static_cast<int>(small.palette.size()));
    png_write_info(png, info);
    png_set_packing(png);
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, image.data() + static_cast<std::size_t>(y) * width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    floors::replaceDurably(out, bytes.data(), bytes.size());
    const std::size_t slash = out.find_last_of('/');
    floors::flushFolder(slash == std::string::npos ? "." : out.substr(0, slash));
    return 0;
}
