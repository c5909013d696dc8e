/*
 * Drives the real widgets and the model in parallel, one user action at a time. An action builds a
 * description and hands act() two callbacks: the first works the widgets through QTest, a
 * hand-made event or a direct setter, the second makes the matching change in model_. The model
 * callback depends on running second, since a thumb drag reads back where the real scroll bar
 * landed. Callbacks that return Outcome::nothing() expect no warning, while load, forward,
 * backward and save let the model decide. Grid visibility is the one piece of expected state kept
 * in this class and not in model_.
 */
#include "tests/model/WindowUnderModel.h"

#include "tests/model/Describe.h"
#include "ui/CellCursor.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <sstream>

// The user's actions, each done to the window as a user does it and to the
// model as the window design describes it.

using describe::hex;
using describe::shown;

namespace {

// A canvas move counts as painting when at least one of these five is held. Held buttons outside
// the set, such as Qt::ExtraButton3 alone, are masked to zero in sendCanvasEvent and make the move
// a plain hover.
constexpr Qt::MouseButtons kPaintingButtons =
    Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::XButton1 | Qt::XButton2;

}  // namespace

std::string WindowUnderModel::chooseFile(const QString& path)
{
    // The name is set directly on dlgMain, and the model changes nothing but fileName. The sprite,
    // canvas and labels must therefore stay as they were, even when the path names a missing file.
    return act(
        "choose file " + shown(path), [&] { window_->dlgMain.setFileName(path); },
        [&] {
            model_.fileName = path;
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::selectEntry(int index)
{
    // Only the entry number changes in the model, so selecting an entry must leave the loaded
    // frame and the shown address alone.
    return act(
        "select entry " + std::to_string(index), [&] { window_->cboSprite->setCurrentIndex(index); },
        [&] {
            model_.entry = index;
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::clickLoad()
{
    // The model's own outcome is passed on here, because whether a load succeeds or warns depends
    // on the chosen file and entry. The click has no position, so QTest aims at the middle of the
    // button.
    return act(
        "click &Load", [&] { QTest::mouseClick(window_->cmdLoad, Qt::LeftButton); }, [&] { return model_.load(); });
}

std::string WindowUnderModel::clickForward()
{
    return act(
        "click >>", [&] { QTest::mouseClick(window_->cmdSpriteFwd, Qt::LeftButton); },
        [&] { return model_.forward(); });
}

std::string WindowUnderModel::clickBackward()
{
    return act(
        "click <<", [&] { QTest::mouseClick(window_->cmdSpriteBwd, Qt::LeftButton); },
        [&] { return model_.backward(); });
}

std::string WindowUnderModel::clickSave()
{
    return act(
        "click &Save", [&] { QTest::mouseClick(window_->cmdSave, Qt::LeftButton); }, [&] { return model_.save(); });
}

std::string WindowUnderModel::clickSwatch(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                          QPoint at)
{
    // The button, modifiers and position all go into the description, although the model uses only
    // the button. A failure that depends on the other two can then still be repeated from the
    // report.
    std::ostringstream what;
    what << "click swatch " << index << " with button " << hex(button) << ", modifiers " << hex(modifiers) << " at ("
         << at.x() << ", " << at.y() << ")";
    return act(
        what.str(), [&] { QTest::mouseClick(window_->picPallette[std::size_t(index)], button, modifiers, at); },
        [&] {
            // Left gives true and every other button false. Modifiers and position are not passed
            // on, so the window must react the same way whatever they are.
            model_.swatchDown(index, button == Qt::LeftButton);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::pressSwatch(int index, Qt::MouseButton button, Qt::MouseButtons held,
                                          Qt::KeyboardModifiers modifiers)
{
    std::ostringstream what;
    what << "press on swatch " << index << ": button " << hex(button) << ", held " << hex(held) << ", modifiers "
         << hex(modifiers);
    return act(
        what.str(),
        [&] {
            ui::PictureBox* swatch = window_->picPallette[std::size_t(index)];
            const QPointF at(3.5, 7.25);
            // Qt counts the button being pressed among the held ones, hence held | button:
            // pressing Left while Right is down reports both. The fractional position is one that
            // a whole-pixel QTest click cannot produce. sendEvent delivers before it returns, so
            // the event may live on the stack.
            QMouseEvent press(QEvent::MouseButtonPress, at, swatch->mapToGlobal(at), button, held | button,
                              modifiers);
            QApplication::sendEvent(swatch, &press);
        },
        [&] {
            model_.swatchDown(index, button == Qt::LeftButton);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::setScrollValue(int channel, int value)
{
    return act(
        "set scroll bar " + std::to_string(channel) + " to " + std::to_string(value),
        [&] { scrollBar(channel)->setValue(value); },
        [&] {
            // The model gets the requested value unbounded, while QAbstractSlider keeps its own
            // value inside its range. For a request outside the range the two agree only if
            // scrollBarSet arrives at the same limit.
            model_.scrollBarSet(channel, value);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::triggerScroll(int channel, QAbstractSlider::SliderAction action)
{
    return act(
        "scroll bar " + std::to_string(channel) + " action " + std::to_string(int(action)),
        [&] { scrollBar(channel)->triggerAction(action); },
        [&] {
            const int now = model_.scroll[std::size_t(channel)];
            // A page step moves by one, just like a single step: from 10, SliderPageStepAdd asks
            // for 11. At 255 an add asks for 256, so the limit is left to scrollBarSet.
            // SliderNoAction and SliderMove fall to the default and change nothing.
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
            case QAbstractSlider::SliderPageStepAdd: model_.scrollBarSet(channel, now + 1); break;
            case QAbstractSlider::SliderSingleStepSub:
            case QAbstractSlider::SliderPageStepSub: model_.scrollBarSet(channel, now - 1); break;
            case QAbstractSlider::SliderToMinimum: model_.scrollBarSet(channel, 0); break;
            case QAbstractSlider::SliderToMaximum: model_.scrollBarSet(channel, 255); break;
            default: break;
            }
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::clickScrollArrow(int channel, bool towardsMaximum)
{
    QScrollBar* bar = scrollBar(channel);
    const QRect arrow = scrollBarPart(bar, towardsMaximum ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
    // A style may have no arrow buttons, in which case the action is skipped and counts as
    // agreement. A centre of (0, 0) is skipped too, because QTest takes a null point to mean the
    // middle of the widget and would click the wrong part of the bar.
    if (!arrow.isValid() || arrow.center().isNull()) return {};
    return act(
        std::string("click the ") + (towardsMaximum ? "right" : "left") + " arrow of scroll bar " +
            std::to_string(channel),
        [&] { QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow.center()); },
        [&] {
            model_.scrollBarSet(channel, model_.scroll[std::size_t(channel)] + (towardsMaximum ? 1 : -1));
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::dragThumb(int channel, const std::vector<int>& steps)
{
    QScrollBar* bar = scrollBar(channel);
    const QRect thumb = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    // Unlike a missing arrow, a missing thumb is reported as a difference. The null centre is
    // excluded because QTest would press the middle of the bar instead of the thumb.
    if (!thumb.isValid() || thumb.center().isNull()) return "scroll bar " + std::to_string(channel) + " has no thumb";

    std::ostringstream what;
    what << "drag the thumb of scroll bar " << channel << " by";
    for (int step : steps) what << ' ' << step;
    // Counts the sliderMoved signals of the drag. If none arrives, for instance because all steps
    // are zero, the model is left alone; otherwise it takes over the value the bar has after the
    // release.
    int moves = 0;
    return act(
        what.str(),
        [&] {
            // The lambda refers to a local variable while the bar lives on after this call, so the
            // connection has to be cut before the function ends.
            const auto counter = QObject::connect(bar, &QScrollBar::sliderMoved, [&moves] { ++moves; });
            QPoint at = thumb.center();
            QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
            for (int step : steps) {
                // Steps add up from the thumb's centre: 5 and then -2 put the pointer 5 and then 3
                // pixels to the right of it. The release uses the same point, so it adds no
                // movement of its own.
                at.rx() += step;
                // A move has no causing button, only held ones. Left must be named as held for the
                // event to look like part of a drag.
                QMouseEvent move(QEvent::MouseMove, QPointF(at), bar->mapToGlobal(QPointF(at)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(bar, &move);
            }
            QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
            QObject::disconnect(counter);
        },
        [&] {
            // Where the thumb lands depends on the style's geometry; what
            // follows from the landing value does not.
            if (moves > 0) model_.thumbDragged(channel, bar->value());
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::typeOver(int channel, const QString& keys)
{
    return act(
        "type " + shown(keys) + " over text box " + std::to_string(channel),
        [&] {
            QLineEdit* box = textBox(channel);
            box->selectAll();
            QTest::keyClicks(box, keys);
        },
        [&] {
            // The first key replaces the selected text and later keys are added to what the model
            // holds by then. Typing "12" gives userText "1" first, then the model's current text
            // plus "2", so a text that userText rewrites in between is carried along. With no keys
            // the text stays as it is.
            for (qsizetype i = 0; i < keys.size(); ++i)
                model_.userText(channel, (i == 0 ? QString() : model_.text[std::size_t(channel)]) + keys[i]);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::typeAtEnd(int channel, const QString& keys)
{
    return act(
        "type " + shown(keys) + " at the end of text box " + std::to_string(channel),
        [&] {
            QLineEdit* box = textBox(channel);
            // End drops a selection and puts the text cursor behind the last character. Without it
            // the keys would go wherever an earlier action left the cursor.
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, keys);
        },
        [&] {
            // One userText call per key, each built on the result of the one before, since the box
            // reports a change after every keystroke.
            for (const QChar key : keys) model_.userText(channel, model_.text[std::size_t(channel)] + key);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::backspace(int channel, int count)
{
    return act(
        "press Backspace " + std::to_string(count) + " times at the end of text box " + std::to_string(channel),
        [&] {
            QLineEdit* box = textBox(channel);
            QTest::keyClick(box, Qt::Key_End);
            for (int i = 0; i < count; ++i) QTest::keyClick(box, Qt::Key_Backspace);
        },
        [&] {
            for (int i = 0; i < count; ++i) {
                const QString& now = model_.text[std::size_t(channel)];
                // Backspace in an empty box changes no text, so userText must not be called then.
                // chopped(1) builds a new string before the call, so userText may overwrite the
                // text that now refers to.
                if (!now.isEmpty()) model_.userText(channel, now.chopped(1));
            }
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::deleteAll(int channel)
{
    return act(
        "select all of text box " + std::to_string(channel) + " and press Delete",
        [&] {
            QLineEdit* box = textBox(channel);
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
        },
        [&] {
            // Delete with nothing selected in an empty box causes no text change, so the model
            // takes no step either.
            if (!model_.text[std::size_t(channel)].isEmpty()) model_.userText(channel, QString());
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::paste(int channel, const QString& text)
{
    return act(
        "paste " + shown(text) + " over text box " + std::to_string(channel),
        [&] {
            QLineEdit* box = textBox(channel);
            box->selectAll();
            // insert() replaces the selection in one go without touching the system clipboard. The
            // model therefore sees a single userText call with the whole text, where typeOver
            // makes one call per character.
            box->insert(text);
        },
        [&] {
            model_.userText(channel, text);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::clickCanvas(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
{
    std::ostringstream what;
    what << "click the canvas with button " << hex(button) << ", modifiers " << hex(modifiers) << " at (" << at.x()
         << ", " << at.y() << ")";
    return act(
        what.str(), [&] { QTest::mouseClick(window_->picSprite, button, modifiers, at); },
        [&] {
            // The press alone does the work: neither the button nor the modifiers matter to the
            // model, and the release has no step of its own.
            model_.canvasDown(float(at.x()), float(at.y()));
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::dragOnCanvas(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                           const std::vector<QPoint>& path)
{
    std::ostringstream what;
    what << "drag on the canvas with button " << hex(button) << ", modifiers " << hex(modifiers) << " through";
    for (const QPoint& p : path) what << " (" << p.x() << ", " << p.y() << ")";
    return act(
        what.str(),
        [&] {
            // path must hold at least one point, since front() and back() are used unchecked. With
            // exactly one point this is a press and a release at the same place, without moves.
            QTest::mousePress(window_->picSprite, button, modifiers, path.front());
            for (std::size_t i = 1; i < path.size(); ++i) QTest::mouseMove(window_->picSprite, path[i]);
            QTest::mouseRelease(window_->picSprite, button, modifiers, path.back());
        },
        [&] {
            // The first point is a press and every later one a move with a button held. The
            // release repeats the last point and changes nothing in the model.
            model_.canvasDown(float(path.front().x()), float(path.front().y()));
            for (std::size_t i = 1; i < path.size(); ++i)
                model_.canvasMove(true, float(path[i].x()), float(path[i].y()));
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::sendCanvasEvent(QEvent::Type type, QPointF at, Qt::MouseButton button,
                                              Qt::MouseButtons held, Qt::KeyboardModifiers modifiers)
{
    std::ostringstream what;
    // Seventeen significant digits are enough to write a double and read back the same value, so a
    // position right at a cell border can be repeated exactly from the report.
    what.precision(17);
    what << "send mouse event " << int(type) << " to the canvas at (" << at.x() << ", " << at.y() << "), button "
         << hex(button) << ", held " << hex(held) << ", modifiers " << hex(modifiers);
    return act(
        what.str(),
        [&] {
            // held is passed on as given, without adding button as pressSwatch does, so a caller
            // can send combinations that a real mouse would not produce.
            QMouseEvent event(type, at, window_->picSprite->mapToGlobal(at), button, held, modifiers);
            QApplication::sendEvent(window_->picSprite, &event);
        },
        [&] {
            // Positions reach the handlers in single precision.
            const float x = float(at.x());
            const float y = float(at.y());
            // Only presses and moves change the model. A release or another type is still sent to
            // the window, which must then stay as it was.
            if (type == QEvent::MouseButtonPress) model_.canvasDown(x, y);
            if (type == QEvent::MouseMove) model_.canvasMove((held & kPaintingButtons) != Qt::NoButton, x, y);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::keyOnSwatch(int index, Qt::Key key)
{
    std::ostringstream what;
    what << "key " << hex(key) << " on swatch " << index;
    return act(
        what.str(),
        [&] {
            ui::PictureBox* swatch = window_->picPallette[std::size_t(index)];
            // QTest delivers the key to the swatch itself; the focus is set first so that the
            // swatch is in the state a user reaches with Tab.
            swatch->setFocus(Qt::TabFocusReason);
            QTest::keyClick(swatch, key);
        },
        [&] {
            // Space, Return and the keypad's Enter act like a left press. Other keys must leave
            // the window unchanged.
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) model_.swatchDown(index, true);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::keysOnCanvas(const std::vector<Qt::Key>& keys)
{
    std::ostringstream what;
    what << "keys on the canvas:";
    for (const Qt::Key key : keys) what << " " << hex(key);
    return act(
        what.str(),
        [&] {
            window_->picSprite->setFocus(Qt::TabFocusReason);
            for (const Qt::Key key : keys) QTest::keyClick(window_->picSprite, key);
        },
        [&] {
            // Keys are applied in order, so Space paints where the earlier arrows left the cursor.
            // Right is +1 in x and Down is +1 in y; what happens at the edge is up to cursorMove.
            for (const Qt::Key key : keys) switch (key) {
                case Qt::Key_Left: model_.cursorMove(-1, 0); break;
                case Qt::Key_Right: model_.cursorMove(1, 0); break;
                case Qt::Key_Up: model_.cursorMove(0, -1); break;
                case Qt::Key_Down: model_.cursorMove(0, 1); break;
                case Qt::Key_Space: model_.cursorPaint(); break;
                default: break;
                }
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::toggleGrid()
{
    return act(
        "click Gridlines", [&] { QTest::mouseClick(window_->chkGrid, Qt::LeftButton); },
        [&] {
            // stateDifference() compares this flag with each grid line. It starts as true, so the
            // window has to open with its grid shown.
            gridShown_ = !gridShown_;
            return model::Outcome::nothing();
        });
}
