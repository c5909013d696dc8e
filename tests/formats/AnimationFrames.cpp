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

}  // namespace formatstest
