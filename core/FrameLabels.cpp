/*
 * Turns frame numbers and offsets into label texts and reads the frame number back, so that
 * stepping needs no counter besides the label. Stepping stops at frames 0 and 5.
 */
#include "core/FrameLabels.h"

#include "core/BitText.h"
#include "core/NumberText.h"

namespace modCore {

namespace {

// The frame label holds its number in its first character only; an empty
// label has no such character.
std::string_view firstCharacter(std::string_view labelText)
{
    return labelText.substr(0, 1);
}

}  // namespace

int frameNumberFromLabel(std::string_view labelText)
{
    return static_cast<int>(roundHalfEven(leadingNumber(firstCharacter(labelText))));
}

std::string frameLabelText(int frame)
{
    return decimalText(frame) + "/5";
}

std::string addressLabelText(std::int32_t baseOffset)
{
    // Offset 0x1A2B becomes "0x001A2B". A negative offset is taken as unsigned and so has eight
    // digits, which PadHex leaves as they are.
    return "0x" + PadHex(hexText(static_cast<std::uint32_t>(baseOffset)), 6);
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

}  // namespace modCore
