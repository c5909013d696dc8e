#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The texts of the window's two frame labels, which also hold the editor's
// place: the frame label is the only record of the current frame number.
namespace modCore {

// The frame number held by the frame label: its first character read as a
// number ("0/0" and "0/5" are frame 0, "3/5" frame 3).
int frameNumberFromLabel(std::string_view labelText);

// "k/5".
std::string frameLabelText(int frame);

// "0x" and the upper-case hexadecimal offset padded to six digits.
std::string addressLabelText(std::int32_t baseOffset);

// Every frame command needs a ROM file and a catalogue selection.
bool frameCommandAllowed(bool hasFileName, int selectedIndex);

// The frame ">>" reads, or nothing when the label's first character is "5".
std::optional<int> nextFrame(std::string_view labelText);

// The frame "<<" reads, or nothing when the label's first character is "0".
std::optional<int> previousFrame(std::string_view labelText);

}  // namespace modCore
