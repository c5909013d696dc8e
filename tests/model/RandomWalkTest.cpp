/*
 * Drives a window and its reference model through one seeded sequence of user actions and file
 * faults, stopping at the first problem. One generator supplies the ROM bytes first, then the
 * length of the stretch without an entry, then the choice and arguments of each action, so adding,
 * removing or moving a draw gives a seed another meaning from there on. Walk::step() picks an
 * action by a weighted roll, and WindowUnderModel performs it and returns a problem text, empty
 * when all is well. A failure prints what is needed to replay it.
 */
#include "tests/model/RomDisk.h"
#include "tests/model/WindowUnderModel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>

// Long random sequences of user actions, each compared with the reference
// model. BRIMVALE_MODEL_STEPS sets the number of actions per walk and
// BRIMVALE_MODEL_SEED the seed of walk 0 (walk k uses that seed + k), so
// that a failing walk can be replayed exactly.
namespace {

constexpr int kWalks = 4;
constexpr long kDefaultSteps = 6000;
// One seed for each walk: with kWalks raised and no seed added this still compiles, and the new
// walk runs on seed 0.
constexpr std::array<std::uint64_t, kWalks> kDefaultSeeds = {0x5EED0001, 0xB817A1E, 0xC0FFEE42, 0x2024D00D};

std::uint64_t seedOfWalk(int walk)
{
    // An empty variable counts as unset. Base 0 takes decimal, 0x and leading-zero octal, so
    // "0x10" gives walk 2 the seed 18; text that is no number gives 0.
    if (const char* seed = std::getenv("BRIMVALE_MODEL_SEED"); seed && *seed)
        return std::strtoull(seed, nullptr, 0) + std::uint64_t(walk);
    return kDefaultSeeds[std::size_t(walk)];
}

long stepsPerWalk()
{
    // Zero, a negative number or text that is no number means no actions at all; the window is
    // then still compared with the model.
    if (const char* steps = std::getenv("BRIMVALE_MODEL_STEPS"); steps && *steps) return std::strtol(steps, nullptr, 0);
    return kDefaultSteps;
}

// The standard fixes the output of mt19937_64 but not that of its distributions, so the reduction
// to a range is done by hand and a seed gives the same numbers with every library.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}

    // Gives 0 to n - 1. n must be positive, as 0 would divide by zero.
    int below(int n) { return int(engine_() % std::uint64_t(n)); }
    // Both ends can come up: between(-300, 600) is -300 + below(901).
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, std::size_t N>
    T pick(const std::array<T, N>& items)
    {
        return items[std::size_t(below(int(N)))];
    }
    // Keeps the low eight bits of a whole draw, so an image of 1 << 20 bytes takes 1048576 draws.
    std::uint8_t byte() { return std::uint8_t(engine_()); }

private:
    std::mt19937_64 engine_;
};

// someButtons() draws in this order and pick() indexes into it, so a reordered list changes what
// existing seeds do.
const std::array<Qt::MouseButton, 5> kButtons = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::XButton1,
                                                 Qt::XButton2};

Qt::KeyboardModifiers someModifiers(Dice& dice)
{
    Qt::KeyboardModifiers modifiers;
    // Seven in ten calls end after this single draw. The others draw once for each modifier and
    // may still find none, with a chance of 0.6 to the fourth, about 13 percent.
    if (dice.chance(70)) return modifiers;
    for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        if (dice.chance(40)) modifiers |= m;
    return modifiers;
}

Qt::MouseButtons someButtons(Dice& dice)
{
    Qt::MouseButtons held;
    for (Qt::MouseButton b : kButtons)
        if (dice.chance(25)) held |= b;
    return held;
}

// Texts a user may type or paste into a colour box: numbers in and out of
// range, halves, exponents complete and cut short, blanks, signs, letters.
QString numberText(Dice& dice)
{
    static const std::array<const char*, 58> kEdges = {
        "",      " ",      ".",     "+",        "-",       "+.",     "-.5",    ".5",      "5.",     "07",
        "0007",  "12.4",   "12.5",  "13.5",     "254.5",   "255.5",  "256",    "-0.5",    "0.5",    "1.5",
        "2.5",   "1e400",  "-1e400", "1e-400",  "9e99999999999", "0x1F", "&H10", "1,5", "1d2",   "Infinity",
        "nan",   "abc",    "12abc", "1 2",      " 4 2 ",   "- 5",    "1 e 2",  "1e 2",    "+-3",    "--3",
        "3-",    "1.2.3",  "1e2e3", "e5",       ".e5",     "1e",     "2E+",    "3e-",     "2.5e1",  "25E-1",
        "1E+2",  "-0",     "300",   "-1",       "1e9",     "65535",  "32768",  "-32769",
    };
    static const char kAlphabet[] = "0123456789.+-eE xa";
    switch (dice.below(4)) {
    case 0: return QString::number(dice.between(-300, 600));
    case 1: return QString::fromLatin1(kEdges[std::size_t(dice.below(int(kEdges.size())))]);
    case 2: {
        QString text = QString::number(dice.between(-20, 280));
        // The fraction is a plain number without leading zeros: 12, 5 and an exponent of -2 give
        // "12.5e-2".
        if (dice.chance(60)) text += u'.' + QString::number(dice.between(0, 999));
        if (dice.chance(50)) {
            text += dice.chance(50) ? u'e' : u'E';
            if (dice.chance(30)) text += u'-';
            text += QString::number(dice.between(0, 3));
        }
        return text;
    }
    default: {
        QString text;
        const int length = dice.between(1, 10);
        // sizeof counts the terminating zero too; the - 1 keeps it from being drawn, leaving
        // indexes 0 to 17.
        for (int i = 0; i < length; ++i) text += QChar::fromLatin1(kAlphabet[dice.below(int(sizeof kAlphabet) - 1)]);
        return text;
    }
    }
}

// What only a paste brings: tabs, characters outside ASCII and very long texts.
QString pastedText(Dice& dice)
{
    // Drawn before the case is known, so the short texts below use up these two draws as well.
    const int length = dice.chance(80) ? dice.between(100, 5000) : dice.between(5000, 40000);
    switch (dice.below(10)) {
    case 0: return QString(length, u'0') + u'7';
    case 1: return QStringLiteral("1") + QString(length, u'0');
    case 2: return QString(length, u' ') + u'9';
    case 3: return QStringLiteral("0.") + QString(length, u'0') + u'1';
    case 4: return QString(length, u'a');
    case 5: return QStringLiteral("\t1\t2\t");
    case 6: return QStringLiteral("\u00A05");
    case 7: return QStringLiteral("\u0663\u0664");
    case 8: return QStringLiteral("12\u00E97");
    default: {
        QString digits;
        for (int i = 0; i < length; ++i) digits += QChar(u'0' + dice.below(10));
        return digits;
    }
    }
}

// Every draw is a statement of its own, so that a seed means the same walk
// whatever order a compiler evaluates arguments in.
QPoint pointIn(Dice& dice, int low, int high)
{
    const int x = dice.between(low, high);
    const int y = dice.between(low, high);
    return QPoint(x, y);
}

QPoint wholePoint(Dice& dice)
{
    for (;;) {
        const QPoint at = dice.chance(85) ? pointIn(dice, 0, 127) : pointIn(dice, -40, 170);
        // The test library replaces a null point by the widget's centre.
        if (!at.isNull()) return at;
    }
}

// One draw in five takes a listed edge, one a value in thousandths from -30 to 160.999, the rest
// eighths from 0 to 127.875. x and y are drawn separately, so a NaN can meet an ordinary number.
double coordinate(Dice& dice)
{
    static const std::array<double, 20> kEdges = {
        -0.0,  -0.001, 0.0,   0.999999, 7.999999, 8.0,      63.99,      63.999999999, 64.0,  127.5,
        127.99999, 127.999999999, 128.0, 128.0001, -1e9, 1e9, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 71.5,
    };
    switch (dice.below(5)) {
    case 0: return kEdges[std::size_t(dice.below(int(kEdges.size())))];
    case 1: {
        const int whole = dice.between(-30, 160);
        return whole + dice.below(1000) / 1000.0;
    }
    default: {
        const int whole = dice.between(0, 127);
        // Eighths are exact in binary, so 127 + 7 / 8.0 is 127.875 and cannot round up to 128.
        return whole + dice.below(8) / 8.0;
    }
    }
}

// The content must not be empty, or size - 1 would wrap round.
std::size_t truncationLength(Dice& dice, const model::RomModel& rom)
{
    const std::size_t size = rom.content.size();
    switch (dice.below(5)) {
    case 0: return std::size_t(dice.pick(std::array<int, 4>{0, 1, 63, 64}));
    case 1: return std::size_t(dice.between(0, 786431));
    case 2: return size - 1;
    default: {
        const std::size_t base = std::size_t(model::baseOffset(dice.below(model::kEntryCount)));
        const std::size_t frame = base + 64 * std::size_t(dice.below(6));
        // Cuts at, just after, midway, one byte short of and at the end of a 64-byte frame. For
        // entry 41 at 805248, frame 3 starts at 805440; adding 32 gives 805472, which the shortest
        // image caps at its 805460 bytes.
        return std::min(frame + std::size_t(dice.pick(std::array<int, 5>{0, 1, 32, 63, 64})), size);
    }
    }
}

std::vector<std::uint8_t> randomBytes(Dice& dice, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) b = dice.byte();
    return bytes;
}

// The ROMs of a walk: two whole images, one that ends inside frame 3 of entry
// 41, and a name with no file behind it.
std::vector<model::RomModel> walkRoms(const QTemporaryDir& folder, Dice& dice)
{
    const auto regular = [&](const char* name, std::size_t size) {
        model::RomModel rom;
        rom.path = folder.filePath(QString::fromUtf8(name));
        rom.content = randomBytes(dice, size);
        rom.length = size;
        rom.kind = model::FileKind::Regular;
        return rom;
    };
    // Elements of a braced list are evaluated left to right, so the images draw their bytes in
    // this order.
    std::vector<model::RomModel> roms = {regular("alpha.gbc", 1 << 20), regular("beta rom.gb", 817152),
                                         regular("kurz-\u00E4.gbc", 805248 + 3 * 64 + 20)};
    // Has to stay last: chosenRom() takes roms.back() for the name without a file, and fileFault()
    // draws only indexes 0 to 2.
    model::RomModel missing;
    missing.path = folder.filePath(QStringLiteral("missing.gbc"));
    roms.push_back(missing);
    return roms;
}

// Holds references only, so the window and the dice must outlive it.
class Walk {
public:
    // Each walk spends a stretch of its own length at the start with no
    // catalogue entry selected, so that the commands meet that state often;
    // there they try a save instead of selecting.
    Walk(WindowUnderModel& w, Dice& dice) : w_(w), dice_(dice), noEntryUntil_(dice.between(0, 300)) {}

    // The bounds are cumulative thousandths: a roll of 30 to 69 selects an entry, which is 4
    // percent of the steps. scrollBarAction() and textAction() get the roll itself and split it
    // further on the same scale, so a bound moved here has to be moved there too.
    std::string step()
    {
        ++steps_;
        const int roll = dice_.below(1000);
        if (roll < 30) return w_.chooseFile(chosenRom().path);
        if (roll < 70) return steps_ < noEntryUntil_ ? w_.clickSave() : w_.selectEntry(dice_.below(model::kEntryCount));
        if (roll < 130) return w_.clickLoad();
        if (roll < 200) return w_.clickForward();
        if (roll < 260) return w_.clickBackward();
        if (roll < 320) return w_.clickSave();
        if (roll < 400) return swatchAction(roll < 380);
        if (roll < 520) return scrollBarAction(roll);
        if (roll < 680) return textAction(roll);
        if (roll < 790) return canvasAction(roll < 740);
        if (roll < 940) return rawCanvasEvent();
        if (roll < 970) return keyboardAction(roll < 950);
        if (roll < 975) return w_.toggleGrid();
        return fileFault();
    }

private:
    // Mostly one of the three files, now and then the name with no file.
    const model::RomModel& chosenRom()
    {
        const std::vector<model::RomModel>& roms = w_.model().roms;
        // The - 1 leaves the last name out of the even draw; it comes up only through the 12
        // percent.
        return dice_.chance(12) ? roms.back() : roms[std::size_t(dice_.below(int(roms.size()) - 1))];
    }

    std::string swatchAction(bool fullClick)
    {
        const int index = dice_.below(4);
        const Qt::MouseButton button = dice_.pick(kButtons);
        const Qt::KeyboardModifiers modifiers = someModifiers(dice_);
        if (!fullClick) return w_.pressSwatch(index, button, someButtons(dice_), modifiers);
        // Starting at 1 keeps the point from being null, which the test library would turn into
        // the centre.
        const int x = dice_.between(1, 24);
        const int y = dice_.between(1, 56);
        return w_.clickSwatch(index, button, modifiers, QPoint(x, y));
    }

    std::string scrollBarAction(int roll)
    {
        const int channel = dice_.below(3);
        // Goes 20 beyond 0 and 255 on either side, so that values out of range are tried as well.
        if (roll < 450) return w_.setScrollValue(channel, dice_.between(-20, 275));
        if (roll < 490) return w_.triggerScroll(channel, scrollAction());
        if (roll < 505) return w_.clickScrollArrow(channel, dice_.chance(50));
        return w_.dragThumb(channel, thumbSteps());
    }

    std::string textAction(int roll)
    {
        const int channel = dice_.below(3);
        if (roll < 580) return w_.typeOver(channel, numberText(dice_));
        if (roll < 610) return w_.typeAtEnd(channel, numberText(dice_));
        if (roll < 630) return w_.backspace(channel, dice_.between(1, 4));
        if (roll < 640) return w_.deleteAll(channel);
        // Pastes are 40 rolls in 1000 and 15 percent of them use pastedText(), about 36 in a walk
        // of 6000 steps.
        return w_.paste(channel, dice_.chance(85) ? numberText(dice_) : pastedText(dice_));
    }

    std::string canvasAction(bool click)
    {
        const Qt::MouseButton button = dice_.pick(kButtons);
        const Qt::KeyboardModifiers modifiers = someModifiers(dice_);
        if (click) return w_.clickCanvas(button, modifiers, wholePoint(dice_));
        return w_.dragOnCanvas(button, modifiers, dragPath());
    }

    // Mostly the keys that act, now and then one that does nothing there.
    std::string keyboardAction(bool onSwatch)
    {
        if (onSwatch)
            return w_.keyOnSwatch(dice_.below(4), dice_.pick(std::array<Qt::Key, 4>{Qt::Key_Space, Qt::Key_Return,
                                                                                       Qt::Key_Enter, Qt::Key_X}));
        std::vector<Qt::Key> keys(std::size_t(dice_.between(1, 20)));
        // Space is listed twice and so comes up two times in seven.
        for (Qt::Key& key : keys)
            key = dice_.pick(std::array<Qt::Key, 7>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space,
                                                    Qt::Key_Space, Qt::Key_Z});
        return w_.keysOnCanvas(keys);
    }

    QAbstractSlider::SliderAction scrollAction()
    {
        return dice_.pick(std::array<QAbstractSlider::SliderAction, 8>{
            QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
            QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderToMinimum,
            QAbstractSlider::SliderToMaximum, QAbstractSlider::SliderMove, QAbstractSlider::SliderNoAction});
    }

    std::vector<int> thumbSteps()
    {
        std::vector<int> steps(std::size_t(dice_.between(1, 4)));
        for (int& s : steps) s = dice_.between(-40, 40);
        return steps;
    }

    // Gives 2 to 13 points, each up to 20 from the last on either axis. Nothing holds the path
    // inside the canvas, so a drag can leave it and return.
    std::vector<QPoint> dragPath()
    {
        std::vector<QPoint> path{wholePoint(dice_)};
        const int moves = dice_.between(1, 12);
        for (int i = 0; i < moves; ++i) {
            const QPoint next = path.back() + pointIn(dice_, -20, 20);
            path.push_back(next.isNull() ? QPoint(1, 1) : next);
        }
        return path;
    }

    // Events are drawn without regard to the ones before, so a release may come without its press
    // and the held buttons may change between two moves.
    std::string rawCanvasEvent()
    {
        const int kind = dice_.below(100);
        const QEvent::Type type =
            kind < 35 ? QEvent::MouseButtonPress : kind < 85 ? QEvent::MouseMove : QEvent::MouseButtonRelease;
        // Qt reports moves with NoButton and names the buttons only in the held set.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : dice_.pick(kButtons);
        Qt::MouseButtons held = type == QEvent::MouseMove && dice_.chance(30) ? Qt::MouseButtons() : someButtons(dice_);
        // As in Qt, the held set describes the state after the event: a press includes its own
        // button, a release no longer does.
        if (type == QEvent::MouseButtonPress) held |= button;
        if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
        const double x = coordinate(dice_);
        const double y = coordinate(dice_);
        return w_.sendCanvasEvent(type, QPointF(x, y), button, held, someModifiers(dice_));
    }

    std::string fileFault()
    {
        const std::size_t index = std::size_t(dice_.below(3));
        model::RomModel& rom = w_.model().roms[index];
        switch (dice_.below(10)) {
        case 0: return w_.changeFile("delete the ROM", index, [](model::RomModel& r) { disk::remove(r); });
        case 1: {
            // Drawn outside the change, so that the logged text and the truncation use the same
            // length.
            const std::size_t length = truncationLength(dice_, rom);
            return w_.changeFile("truncate the ROM to " + std::to_string(length) + " bytes", index,
                                 [length](model::RomModel& r) { disk::truncate(r, length); });
        }
        case 2:
            return w_.changeFile("make the ROM read-only", index, [this](model::RomModel& r) {
                // Where the file cannot be made unwritable, the walk goes on and says so once, not
                // at every attempt.
                if (!disk::makeUnwritable(r) && !unwritableReported_) {
                    std::cout << "[ model    ] read-only ROMs left out: neither permissions nor the immutable "
                                 "attribute stop this process from writing\n";
                    unwritableReported_ = true;
                }
            });
        case 3:
            return w_.changeFile("put a directory in place of the ROM", index,
                                 [](model::RomModel& r) { disk::replaceByDirectory(r); });
        case 4: {
            std::vector<std::uint8_t> content = randomBytes(dice_, dice_.chance(50) ? 1 << 20 : 817152);
            // The bytes are captured by reference and moved out, so the change may run only once
            // and before changeFile() returns.
            return w_.changeFile("replace the ROM by other bytes", index,
                                 [&content](model::RomModel& r) { disk::rewrite(r, std::move(content)); });
        }
        // Draws 5 to 9 end here, so half of the faults put a ROM back and loading gets a chance to
        // succeed again.
        default: return w_.changeFile("restore the ROM", index, [](model::RomModel& r) { disk::restore(r); });
        }
    }

    WindowUnderModel& w_;
    Dice& dice_;
    // steps_ is already 1 in the first step, so 0 and 1 mean no such stretch and 2 covers just one
    // step.
    const long noEntryUntil_;
    long steps_ = 0;
    bool unwritableReported_ = false;
};

class RandomWalk : public ::testing::TestWithParam<int> {};

TEST_P(RandomWalk, WindowFollowsTheModel)
{
    const std::uint64_t seed = seedOfWalk(GetParam());
    const long steps = stepsPerWalk();
    Dice dice(seed);
    // Declared before the window, so it is destroyed after it and the files outlast their user.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WindowUnderModel w(walkRoms(folder, dice));
    Walk walk(w, dice);

    std::string problem = w.difference();
    long done = 0;
    while (problem.empty() && done < steps) {
        problem = walk.step();
        ++done;
    }
    // Compares once more after the last action, but only if nothing was found, so that the first
    // problem is the one reported.
    if (problem.empty()) problem = w.difference();

    if (!problem.empty()) {
        // Walk 0 runs the seed given in the environment as it is.
        const std::string filter = std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) +
                                   ".WindowFollowsTheModel/0";
        // done includes the failing step, so a replay with that many steps ends on it. The printed
        // seed already has the walk number added, which is why walk 0 can replay a failure of walk
        // 2.
        ADD_FAILURE() << "seed " << seed << ", step " << done << ": " << problem << "\nlast actions, oldest first:\n"
                      << w.recentActions() << "replay: BRIMVALE_MODEL_SEED=" << seed
                      << " BRIMVALE_MODEL_STEPS=" << done << " model_tests --gtest_filter='" << filter << "'";
    }
    std::cout << "[ model    ] seed " << seed << ": " << done << " of " << steps << " steps, "
              << w.tally().transfers << " frame reads and saves, " << w.tally().warnings << " warnings\n";
}

// Range leaves out its end, giving walks 0 to 3. The prefix is part of the suite name that the
// replay filter uses.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalk, ::testing::Range(0, kWalks));

}  // namespace
