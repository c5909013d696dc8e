#include "FrameMath.h"

#include "BitText.h"
#include "NumberText.h"
#include "SpriteFrame.h"

namespace rom {

namespace {

// The frame label holds its number in its first character only; an empty
// label has no such character.
std::string_view firstCharacter(std::string_view labelText)
{
    return labelText.substr(0, 1);
}

}  // namespace

std::int64_t frameOffset(std::int32_t baseOffset, int frame)
{
    return static_cast<std::int64_t>(baseOffset) + static_cast<std::int64_t>(modCore::kFrameBytes) * frame;
}

int frameNumberFromLabel(std::string_view labelText)
{
    return static_cast<int>(modCore::roundHalfEven(modCore::leadingNumber(firstCharacter(labelText))));
}

std::string frameLabelText(int frame)
{
    return modCore::decimalText(frame) + "/5";
}

std::string addressLabelText(std::int32_t baseOffset)
{
    return "0x" + modCore::PadHex(modCore::hexText(static_cast<std::uint32_t>(baseOffset)), 6);
}

bool frameCommandAllowed(bool hasFileName, int selectedIndex)
{
    return hasFileName && selectedIndex >= 0;
}

std::optional<int> nextFrame(std::string_view labelText)
{
    if (firstCharacter(labelText) == "5") {
        return std::nullopt;
    }
    return frameNumberFromLabel(labelText) + 1;
}

std::optional<int> previousFrame(std::string_view labelText)
{
    if (firstCharacter(labelText) == "0") {
        return std::nullopt;
    }
    return frameNumberFromLabel(labelText) - 1;
}

}  // namespace rom
