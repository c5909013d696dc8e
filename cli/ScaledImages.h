#pragma once

#include "Command.h"
#include "FrameImage.h"
#include "Image.h"

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Images written enlarged and read back at any whole factor.

std::string scaleCheck(std::string_view value);

// The option of every command that writes images enlarged: --scale N, each
// pixel N x N, N from 1 to 16.
constexpr Option kScaleOption = {"--scale", "N", OptionKind::Text, scaleCheck};

// The factor --scale gives, 1 without it.
int scaleOf(const Invocation& invocation);

// The help of --scale, the same in every command that takes it.
std::string scaleHelp();

// Why an image of width x height is not the frames asked for (one with
// --frame K, else all six) at any factor from 1 to 16, naming it as name;
// empty when it is.
std::string scaledSizeProblem(const std::string& name, int width, int height, std::optional<int> frame);

// The frames of an image that is 16 x 16n at some whole factor, read as
// framesFromImage reads an image at 1x, after every block of the factor is
// found to be one value; the first that is not is refused with its place.
ImageFrames framesFromScaledImage(const formats::Image& image, const ColourRule& rule);

}  // namespace cli
