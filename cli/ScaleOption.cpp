/*
 * Checks, reads and explains the value of --scale.
 */
#include "cli/ScaleOption.h"

#include "cli/NumberOption.h"
#include "formats/image/Scaling.h"

namespace cli {

std::string scaleCheck(std::string_view value)
{
    return wholeNumber(value, formats::image::kMinScale, formats::image::kMaxScale)
               ? std::string()
               : numberProblem(kScaleOption.name, value, formats::image::kMinScale, formats::image::kMaxScale);
}

int scaleOf(const Invocation& invocation)
{
    const std::optional<std::string> value = invocation.value(kScaleOption.name);
    // Text that wholeNumber turns away becomes the smallest factor without a word, so the message
    // to the user comes from scaleCheck alone.
    return value ? static_cast<int>(wholeNumber(*value, formats::image::kMinScale, formats::image::kMaxScale).value_or(formats::image::kMinScale))
                 : formats::image::kMinScale;
}

std::string scaleHelp()
{
    // The range is literal text here; change it along with kMinScale and kMaxScale.
    return "--scale N (1 to 16) enlarges the image N times, each pixel N x N.\n";
}

}  // namespace cli
