#include "cli/ScaleOption.h"

#include "cli/NumberOption.h"
#include "formats/image/Scaling.h"

namespace cli {

std::string scaleCheck(std::string_view value)
{
    return wholeNumber(value, formats::kMinScale, formats::kMaxScale)
               ? std::string()
               : numberProblem(kScaleOption.name, value, formats::kMinScale, formats::kMaxScale);
}

int scaleOf(const Invocation& invocation)
{
    const std::optional<std::string> value = invocation.value(kScaleOption.name);
    return value ? static_cast<int>(wholeNumber(*value, formats::kMinScale, formats::kMaxScale).value_or(formats::kMinScale))
                 : formats::kMinScale;
}

std::string scaleHelp()
{
    return "--scale N (1 to 16) enlarges the image N times, each pixel N x N.\n";
}

}  // namespace cli
