#pragma once

#include "tests/model/ReferenceModel.h"
#include "tests/support/window/WindowTestSupport.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The real window and the reference model side by side. Each action is done
// to the window the way a user does it (clicks, keys, drags) and to the model
// as the window design describes it; afterwards everything the user can see,
// the shared editing state and every byte of every ROM file are compared.
// Each action answers with an empty text while window and model agree, and
// with the first difference otherwise.
class WindowUnderModel {
public:
    // The ROMs that are Regular are written to disk first; the others are
    // left as they are described (missing).
    explicit WindowUnderModel(std::vector<model::RomModel> roms);
    ~WindowUnderModel();

    frmMain& window() { return *window_; }
    model::EditorModel& model() { return model_; }

    // Frame reads and saves that went through, and warnings, so far.
    struct Tally {
        long transfers = 0;
        long warnings = 0;
    };
    const Tally& tally() const { return tally_; }

    // The actions of the last steps, oldest first, for a failure report.
    std::string recentActions() const;

    // Any difference between window and model right now, every byte of every
    // ROM and the listing of their folders included.
    std::string difference() const;

    // File and catalogue choice.
    std::string chooseFile(const QString& path);
    std::string selectEntry(int index);

    // Frame commands, by clicks on their buttons.
    std::string clickLoad();
    std::string clickForward();
    std::string clickBackward();
    std::string clickSave();

    // Swatches: a full click through the test library, or a raw press with
    // any set of buttons held.
    std::string clickSwatch(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
    std::string pressSwatch(int index, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers);

    // Scroll bars. Channel 0 red, 1 green, 2 blue.
    std::string setScrollValue(int channel, int value);
    std::string triggerScroll(int channel, QAbstractSlider::SliderAction action);
    std::string clickScrollArrow(int channel, bool towardsMaximum);
    std::string dragThumb(int channel, const std::vector<int>& steps);

    // Colour text boxes.
    std::string typeOver(int channel, const QString& keys);
    std::string typeAtEnd(int channel, const QString& keys);
    std::string backspace(int channel, int count);
    std::string deleteAll(int channel);
    std::string paste(int channel, const QString& text);

    // Canvas: test-library clicks and drags at whole pixels, and raw events at
    // any position with any buttons.
    std::string clickCanvas(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
    std::string dragOnCanvas(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const std::vector<QPoint>& path);
    std::string sendCanvasEvent(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                                Qt::KeyboardModifiers modifiers);

    // The keyboard: Space, Enter or another key on a swatch with the focus,
    // and keys pressed on the canvas with the focus (arrows move its cell
    // cursor, Space paints there).
    std::string keyOnSwatch(int index, Qt::Key key);
    std::string keysOnCanvas(const std::vector<Qt::Key>& keys);

    std::string toggleGrid();

    // A change made to ROM number romIndex behind the program's back.
    std::string changeFile(const std::string& what, std::size_t romIndex,
                           const std::function<void(model::RomModel&)>& change);

    // The message boxes of the last action, for a model step that depends on
    // whether the program gave up.
    const std::vector<SeenMessage>& lastMessages() const { return lastMessages_; }

    // Names the test itself keeps in a ROM folder, besides the ROMs.
    void setExtraEntries(const QString& folder, const QStringList& names);

    // Runs one action: onWindow on the real window (message boxes that open
    // are recorded and closed), then onModel, whose outcome says whether a
    // warning must have been shown.
    std::string act(const std::string& what, const std::function<void()>& onWindow,
                    const std::function<model::Outcome()>& onModel);

private:
    QScrollBar* scrollBar(int channel) const;
    QLineEdit* textBox(int channel) const;
    std::string stateDifference() const;
    std::string canvasDifference() const;
    std::string fileDifference() const;
    std::string contentDifference(const model::RomModel& rom) const;
    std::string folderDifference() const;
    std::string messageDifference(const model::Outcome& expected, const std::vector<SeenMessage>& seen) const;

    std::unique_ptr<frmMain> window_;
    model::EditorModel model_;
    bool gridShown_ = true;
    std::map<QString, QStringList> extraEntries_;
    std::deque<std::string> recent_;
    std::vector<SeenMessage> lastMessages_;
    std::string startupProblem_;
    Tally tally_;
    mutable std::vector<std::uint8_t> readBuffer_;
};
