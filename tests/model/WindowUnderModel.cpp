/*
 * Runs a real editor window and the reference model side by side and reports the first
 * disagreement as text, an empty string meaning none. The constructor writes the regular ROMs to
 * disk, hands them to the model and shows the window. Each action then goes through act, which
 * performs it on the window, repeats it on the model, and compares message boxes before state.
 * File changes take the same route, so the window is compared after them too.
 */
#include "tests/model/WindowUnderModel.h"

#include "tests/model/Describe.h"
#include "tests/model/RomDisk.h"
#include "ui/SpriteCanvas.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using describe::shown;

namespace {

constexpr std::size_t kRecentActions = 40;

// Expects a canvas not yet drawn on, so that one corner pixel stands for all. QRgb keeps red in a
// higher byte than blue, so the colour is rebuilt in the model's order.
model::Colour blankCanvasOf(const frmMain& window)
{
    const QRgb pixel = window.picSprite->image().pixel(0, 0);
    return model::rgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

}  // namespace

// model_ is built from the window's image, so the class must declare window_ before model_;
// members are initialised in declaration order, not in the order of this list.
WindowUnderModel::WindowUnderModel(std::vector<model::RomModel> roms)
    : window_(makeWindow()), model_(blankCanvasOf(*window_))
{
    for (model::RomModel& rom : roms) {
        if (rom.kind != model::FileKind::Regular) continue;
        // Without this, restore would try to unlink a file that does not exist and throw.
        rom.kind = model::FileKind::Missing;  // not on disk yet
        disk::restore(rom);
    }
    model_.roms = std::move(roms);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) startupProblem_ = "the window was never shown";
}

WindowUnderModel::~WindowUnderModel()
{
    for (const model::RomModel& rom : model_.roms) disk::release(rom);
}

std::string WindowUnderModel::recentActions() const
{
    std::string out;
    for (const std::string& line : recent_) out += "  " + line + '\n';
    return out;
}

QScrollBar* WindowUnderModel::scrollBar(int channel) const
{
    return channel == 0 ? window_->hsR : channel == 1 ? window_->hsG : window_->hsB;
}

QLineEdit* WindowUnderModel::textBox(int channel) const
{
    return channel == 0 ? window_->txtR : channel == 1 ? window_->txtG : window_->txtB;
}

std::string WindowUnderModel::act(const std::string& what, const std::function<void()>& onWindow,
                                  const std::function<model::Outcome()>& onModel)
{
    // Recorded before the action runs, so the list already names it if the action throws.
    recent_.push_back(what);
    if (recent_.size() > kRecentActions) recent_.pop_front();

    lastMessages_ = collectMessages(onWindow);
    const model::Outcome expected = onModel();
    std::string problem = messageDifference(expected, lastMessages_);
    if (problem.empty()) problem = difference();
    // The tallies follow the model's expected outcome and count even when a problem was found.
    if (expected.kind == model::Outcome::Done) ++tally_.transfers;
    if (expected.kind == model::Outcome::Warning) ++tally_.warnings;
    return problem;
}

std::string WindowUnderModel::messageDifference(const model::Outcome& expected,
                                                const std::vector<SeenMessage>& seen) const
{
    if (expected.kind != model::Outcome::Warning) {
        if (seen.empty()) return {};
        return "a message box opened where none belongs: " + seen.front().text.toStdString();
    }
    // Must precede front(), which is undefined on an empty list.
    if (seen.size() != 1)
        return "expected one warning naming " + expected.path.toStdString() + ", saw " + std::to_string(seen.size()) +
               " message boxes";
    const SeenMessage& m = seen.front();
    if (m.icon != QMessageBox::Warning) return "the message box is not a warning: " + m.text.toStdString();
    if (m.title != QStringLiteral("Brimvale Sprite Editor")) return "the message box is titled " + shown(m.title);
    if (m.buttonCount != 1) return "the message box has " + std::to_string(m.buttonCount) + " buttons";
    if (!m.text.contains(expected.path)) return "the warning does not name the file: " + m.text.toStdString();
    const bool saysUnchanged =
        m.text.contains(QStringLiteral("Nothing was changed")) || m.text.contains(QStringLiteral("was not changed"));
    if (!saysUnchanged)
        return "the warning does not say that nothing was changed: " + m.text.toStdString();
    return {};
}

void WindowUnderModel::setExtraEntries(const QString& folder, const QStringList& names)
{
    // The absolute path is the key, so relative and absolute spellings of a folder meet. A second
    // call replaces the earlier names.
    extraEntries_[QDir(folder).absolutePath()] = names;
}

std::string WindowUnderModel::changeFile(const std::string& what, std::size_t romIndex,
                                         const std::function<void(model::RomModel&)>& change)
{
    // The change alters file and model together in the window's half of act, leaving the model's
    // half nothing to do. A message box opened meanwhile counts as a problem. romIndex is not
    // range-checked.
    return act(
        what + " (" + model_.roms[romIndex].path.toStdString() + ")", [&] { change(model_.roms[romIndex]); },
        [] { return model::Outcome::nothing(); });
}
