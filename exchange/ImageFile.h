#pragma once

#include "files/WholeFile.h"
#include "formats/image/ImageFormat.h"

#include <optional>
#include <string>
#include <string_view>

namespace exchange {

// "-" in place of a file name: standard input or standard output.
constexpr std::string_view kStandardStream = "-";

// An image file as messages name it: quoted, or "standard input" for "-".
std::string imageInputName(const std::string& path);

// Reads an image file in the format its extension names (PNG for any other
// name); "-" reads standard input. No more than a bounded number of bytes
// is read, and reading stops as soon as the first bytes are not the
// format's signature, so that an endless stream or a huge file is refused
// at once. A file of a format that holds frames gives a sprite's six, or
// with frame the one it names (a file of one frame gives that one).
[[nodiscard]] formats::image::ImageRead readImageFile(const std::string& path, const formats::image::SizeCheck& sizeCheck,
                                                      std::optional<int> frame = std::nullopt);

// Writes the image in the format its extension names: to standard output
// for "-", else in place of path as a whole or not at all. Empty on success,
// else what went wrong, naming the file and what became of the one that was
// there. As a replacement of a job, the caller flushes the file's folder
// (files::flushFolder) before it says the file was written. A format that
// holds frames keeps details: how many, their delay and the sprite's label.
[[nodiscard]] std::string writeImageFile(const std::string& path, const formats::image::Image& image,
                                         const formats::image::FrameDetails& details,
                                         files::ReplacementJob* job = nullptr);

}  // namespace exchange
