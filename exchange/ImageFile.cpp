#include "exchange/ImageFile.h"

#include "core/Quoted.h"
#include "files/FileIo.h"
#include "files/WholeFile.h"
#include "formats/image/ImageFormats.h"
#include "rom/FrameMath.h"

#include <algorithm>

namespace exchange {

namespace {

// A 16 x 96 sprite image is a few kilobytes; paint programs add metadata, but
// nothing near this.
constexpr std::size_t kMostBytesRead = 4 * 1024 * 1024;

}  // namespace

std::string imageInputName(const std::string& path)
{
    return path == kStandardStream ? std::string("standard input") : modCore::quoted(path);
}

formats::image::ImageRead readImageFile(const std::string& path, const formats::image::SizeCheck& sizeCheck,
                                        std::optional<int> frame)
{
    const formats::image::ImageFormat& format = formats::image::imageFormatFor(path == kStandardStream ? "" : path);
    files::Bytes bytes;
    // Enough to see the signature is all it takes to turn away what is not the format.
    const files::KeepReading keepReading = [&format](std::span<const std::uint8_t> soFar) {
        const std::size_t compared = std::min(soFar.size(), format.signature.size());
        return std::equal(soFar.begin(), soFar.begin() + static_cast<std::ptrdiff_t>(compared),
                          format.signature.begin());
    };
    const files::FileResult result =
        path == kStandardStream ? files::readWholeStream(files::kStandardInput, "standard input", kMostBytesRead, bytes, keepReading)
                                : files::readWholeFile(path, kMostBytesRead, bytes, keepReading);
    if (!result) {
        formats::image::ImageRead read;
        read.refusal.why = files::describe(result);
        return read;
    }
    return format.read(imageInputName(path), bytes, sizeCheck, {rom::kFramesPerSprite, frame});
}

std::string writeImageFile(const std::string& path, const formats::image::Image& image,
                           const formats::image::FrameDetails& details, files::ReplacementJob* job)
{
    const bool toStream = path == kStandardStream;
    const formats::image::ImageFormat& format = formats::image::imageFormatFor(toStream ? "" : path);
    // Encoded in memory first: whatever fails there fails before any file is touched.
    const formats::image::ImageWrite encoded = format.write(image, details);
    if (!encoded.ok()) {
        return (toStream ? std::string("standard output") : modCore::quoted(path)) +
               " could not be written: the image could not be encoded (" + modCore::shownText(encoded.refusal.text()) +
               ")." + (toStream ? "" : " The file was not touched.");
    }
    // A link at path is refused, never written through.
    const files::FileResult result =
        toStream         ? files::writeToStream(files::kStandardOutput, "standard output", encoded.bytes)
        : job != nullptr ? job->replace(path, encoded.bytes, files::AtLink::Refuse)
                         : files::replaceFile(path, encoded.bytes, files::AtLink::Refuse);
    return files::describe(result);
}

}  // namespace exchange
