/*
 * Makes the palette images that animation tests encode: random ones, copies with a changed
 * rectangle, and the list of indices to compare them by. Within one build the same seed, size and
 * palette length give the same indices, so a test can make a frame again instead of keeping it.
 */
#include "tests/formats/AnimationFrames.h"

#include <random>

namespace formatstest {

using formats::argb;

const std::vector<formats::Argb> kAnimationPalette = {argb(224, 248, 208), argb(136, 192, 112), argb(52, 104, 86),
                                                      argb(8, 24, 32), argb(255, 0, 255)};

formats::image::Image animationFrame(int seed, int width, int height, std::vector<formats::Argb> palette)
{
    formats::image::Image image;
    image.width = width;
    image.height = height;
    image.indexed = true;
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_int_distribution<int> index(0, static_cast<int>(palette.size()) - 1);
    for (int i = 0; i < width * height; ++i) {
        image.indices.push_back(index(random));
    }
    image.palette = std::move(palette);
    return image;
}

formats::image::Image withBlock(formats::image::Image image, int x, int y, int width, int height, int value)
{
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            std::uint8_t& pixel = image.indices.at(static_cast<std::size_t>(row * image.width + column));
            // Without a value each pixel of the rectangle changes, since 3 becomes 0 and 4 becomes
            // 1; a given value leaves pixels that already hold it unchanged.
            pixel = static_cast<std::uint8_t>(value >= 0 ? value : (pixel + 1) % 4);
        }
    }
    return image;
}

std::vector<int> shownPixels(const formats::image::Image& image, int seeThrough)
{
    std::vector<int> pixels;
    for (const std::uint8_t index : image.indices) {
        pixels.push_back(index == seeThrough ? -1 : index);
    }
    return pixels;
}

}  // namespace formatstest
