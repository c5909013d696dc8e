/*
 * Checks the rules by which a frame label such as "3/5" drives stepping through frames 0 to 5,
 * along with the address label and the condition for allowing frame commands. The label text
 * itself carries the state: a step reads the current frame from it, and the new frame is written
 * back as the next label.
 */
#include "core/FrameLabels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// An empty optional stands for a step that is not possible, as opposed to a step to frame 0.
struct LabelCase {
    std::string label;
    int frame;
    std::optional<int> next;
    std::optional<int> previous;
};

TEST(FrameLabels, FrameLabelDrivesTheSteppingCommands)
{
    // The ends are recognised by the character "0" or "5", not by the number. An empty label
    // therefore reads as frame 0 but is not stopped going back, which gives 0 - 1 = -1.
    const std::vector<LabelCase> cases = {
        {"0/0", 0, 1, std::nullopt},  // the label as the window starts
        {"0/5", 0, 1, std::nullopt},
        {"1/5", 1, 2, 0},
        {"3/5", 3, 4, 2},
        {"4/5", 4, 5, 3},
        {"5/5", 5, std::nullopt, 4},
        {"12/5", 1, 2, 0},  // only the first character counts
        {"", 0, 1, -1},     // no first character: neither "0" nor "5"
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE("label \"" + c.label + "\"");
        EXPECT_EQ(modCore::frameNumberFromLabel(c.label), c.frame);
        EXPECT_EQ(modCore::nextFrame(c.label), c.next);
        EXPECT_EQ(modCore::previousFrame(c.label), c.previous);
    }
}

TEST(FrameLabels, SteppingForwardFromLoadReachesTheLastFrameAndStops)
{
    std::string label = modCore::frameLabelText(0);
    std::vector<int> reached;
    // The condition tests whether a frame is present, not whether its number is nonzero.
    while (const std::optional<int> next = modCore::nextFrame(label)) {
        reached.push_back(*next);
        label = modCore::frameLabelText(*next);
    }
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(label, "5/5");
}

TEST(FrameLabels, FrameLabelText)
{
    EXPECT_EQ(modCore::frameLabelText(0), "0/5");
    EXPECT_EQ(modCore::frameLabelText(3), "3/5");
    EXPECT_EQ(modCore::frameLabelText(5), "5/5");
}

TEST(FrameLabels, AddressLabelIsSixHexDigits)
{
    // Six digits are a minimum: 816768 is C7680 and gains one zero, while 0x1000000 keeps its
    // seven digits.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {786432, "0x0C0000"}, {816768, "0x0C7680"}, {787392, "0x0C03C0"},
        {0, "0x000000"},      {0xABCDEF, "0xABCDEF"}, {0x1000000, "0x1000000"},
    };
    for (const auto& [offset, text] : cases) {
        EXPECT_EQ(modCore::addressLabelText(offset), text) << offset;
    }
}

TEST(FrameLabels, FrameCommandsNeedAFileAndASelection)
{
    struct Case {
        bool hasFile;
        int selectedIndex;
        bool allowed;
    };
    // Index -1 means no selection, and 0 is already a valid one.
    const std::vector<Case> cases = {
        {false, -1, false}, {false, 0, false}, {true, -1, false}, {true, 0, true}, {true, 67, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modCore::frameCommandAllowed(c.hasFile, c.selectedIndex), c.allowed)
            << "file " << c.hasFile << ", index " << c.selectedIndex;
    }
}

}  // namespace
