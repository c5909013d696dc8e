/*
 * Accepts sprite images saved at a whole enlargement and brings them back to plain size. One
 * function judges a size from its numbers alone; the other works out the factor, shrinks the
 * pixels and hands them to framesFromImage with the colour rule. A refusal comes back as text.
 */
#include "exchange/ScaledImages.h"

#include "formats/image/Scaling.h"
#include "rom/FrameMath.h"

namespace exchange {

std::string scaledSizeProblem(const std::string& name, int width, int height, std::optional<int> frame)
{
    const int baseHeight = kFrameSide * (frame ? 1 : rom::kFramesPerSprite);
    if (formats::image::scaleFactorOf(width, height, kFrameSide, baseHeight)) {
        return {};
    }
    std::string problem = imageSizeProblem(name, width, height, frame);
    // Goes in before the last character, so the closing mark stays last. The text must not be
    // empty, or size() - 1 would wrap.
    problem.insert(problem.size() - 1, ", or that enlarged 2 to 16 times");
    return problem;
}

// A 32x192 image gives a base height of 192 * 16 / 32 = 96, which is 16x96 at factor 2. For 48x64
// the division rounds down to 21, and 3 * 21 is 63, so no factor fits. The first width test also
// keeps a zero width away from the division.
ImageFrames framesFromScaledImage(const formats::image::Image& image, const ColourRule& rule)
{
    // The width says the factor: the frames are one column of 16-pixel frames.
    const std::optional<int> factor = image.width >= kFrameSide && image.width % kFrameSide == 0 &&
                                              image.height % kFrameSide == 0
                                          ? formats::image::scaleFactorOf(image.width, image.height, kFrameSide,
                                                                   image.height * kFrameSide / image.width)
                                          : std::nullopt;
    if (!factor) {
        return ImageFrames{{}, "its size, " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                   ", is no whole multiple of a 16-pixel-wide column of frames"};
    }
    if (*factor == 1) {
        return framesFromImage(image, rule);
    }
    formats::image::ScaledDown down = formats::image::scaledDown(image, *factor);
    if (!down.ok()) {
        return ImageFrames{{}, down.refusal.text()};
    }
    return framesFromImage(down.image, rule);
}

}  // namespace exchange
