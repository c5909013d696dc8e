#include "WindowUnderModel.h"

#include "LineControl.h"
#include "MessageCatcher.h"
#include "PictureBox.h"
#include "RomDisk.h"
#include "SpriteCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kRecentActions = 40;
constexpr Qt::MouseButtons kPaintingButtons =
    Qt::LeftButton | Qt::RightButton | Qt::MiddleButton | Qt::XButton1 | Qt::XButton2;

std::string hex(std::uint32_t value)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

// Long texts are shown by their length and ends only.
std::string shown(const QString& text)
{
    if (text.size() <= 60) return '"' + text.toStdString() + '"';
    return '"' + text.left(25).toStdString() + "..." + text.right(25).toStdString() + "\" (" +
           std::to_string(text.size()) + " characters)";
}

model::Colour blankCanvasOf(const frmMain& window)
{
    const QRgb pixel = window.picSprite->image().pixel(0, 0);
    return model::rgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

QStyleOptionSlider sliderOption(const QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.state |= QStyle::State_Horizontal;
    return option;
}

QRect subControl(const QScrollBar* bar, QStyle::SubControl part)
{
    const QStyleOptionSlider option = sliderOption(bar);
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

}  // namespace

WindowUnderModel::WindowUnderModel(std::vector<model::RomModel> roms)
    : window_(makeWindow()), model_(blankCanvasOf(*window_))
{
    for (model::RomModel& rom : roms) {
        if (rom.kind != model::FileKind::Regular) continue;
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
    recent_.push_back(what);
    if (recent_.size() > kRecentActions) recent_.pop_front();

    {
        MessageCatcher catcher;
        onWindow();
        lastMessages_ = catcher.seen;
    }
    const model::Outcome expected = onModel();
    std::string problem = messageDifference(expected, lastMessages_);
    if (problem.empty()) problem = difference();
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

std::string WindowUnderModel::difference() const
{
    std::string problem = startupProblem_;
    if (problem.empty()) problem = stateDifference();
    if (problem.empty()) problem = canvasDifference();
    if (problem.empty()) problem = fileDifference();
    if (problem.empty()) problem = folderDifference();
    return problem;
}

std::string WindowUnderModel::stateDifference() const
{
    const frmMain& w = *window_;
    const model::EditorModel& m = model_;
    std::ostringstream out;

    if (w.core.CurColor != m.curColor)
        out << "CurColor is " << int(w.core.CurColor) << ", the model has " << m.curColor;
    for (std::size_t k = 0; k < 4 && out.tellp() == 0; ++k) {
        const modCore::RGBTriple& rgb = w.core.PaletteRGB[k];
        const std::array<int, 3> want = m.paletteRGB[k];
        if (rgb.R != want[0] || rgb.G != want[1] || rgb.B != want[2])
            out << "PaletteRGB(" << k << ") is " << int(rgb.R) << '/' << int(rgb.G) << '/' << int(rgb.B)
                << ", the model has " << want[0] << '/' << want[1] << '/' << want[2];
        else if (w.core.Palette[k] != m.palette[k])
            out << "Palette(" << k << ") is " << hex(w.core.Palette[k]) << ", the model has " << hex(m.palette[k]);
        else if (w.picPallette[k]->backColor() != m.swatch[k])
            out << "swatch " << k << " shows " << hex(w.picPallette[k]->backColor()) << ", the model has "
                << hex(m.swatch[k]);
    }
    if (out.tellp() == 0 && w.picForeColor->backColor() != m.foreColor)
        out << "picForeColor shows " << hex(w.picForeColor->backColor()) << ", the model has " << hex(m.foreColor);
    for (int ch = 0; ch < 3 && out.tellp() == 0; ++ch) {
        const char* name = ch == 0 ? "R" : ch == 1 ? "G" : "B";
        if (scrollBar(ch)->value() != m.scroll[std::size_t(ch)])
            out << "hs" << name << " stands at " << scrollBar(ch)->value() << ", the model has "
                << m.scroll[std::size_t(ch)];
        else if (textBox(ch)->text() != m.text[std::size_t(ch)])
            out << "txt" << name << " shows " << shown(textBox(ch)->text()) << ", the model has "
                << shown(m.text[std::size_t(ch)]);
    }
    if (out.tellp() == 0 && w.lblAddress->text() != m.address)
        out << "lblAddress shows " << shown(w.lblAddress->text()) << ", the model has " << shown(m.address);
    if (out.tellp() == 0 && w.lblSpritePos->text() != m.framePos)
        out << "lblSpritePos shows " << shown(w.lblSpritePos->text()) << ", the model has " << shown(m.framePos);
    if (out.tellp() == 0 && w.cboSprite->currentIndex() != m.entry)
        out << "cboSprite has entry " << w.cboSprite->currentIndex() << " selected, the model has " << m.entry;
    if (out.tellp() == 0 && w.dlgMain.fileName() != m.fileName)
        out << "dlgMain holds " << shown(w.dlgMain.fileName()) << ", the model has " << shown(m.fileName);
    for (std::size_t i = 0; i < 64 && out.tellp() == 0; ++i) {
        const std::uint8_t byte = w.core.Sprite.tiles[i / 16][i % 16];
        if (byte != m.sprite[i])
            out << "Sprite byte " << i << " is " << hex(byte) << ", the model has " << hex(m.sprite[i]);
    }
    for (std::size_t i = 0; i < w.lnGrid.size() && out.tellp() == 0; ++i)
        if (w.lnGrid[i]->isHidden() == gridShown_)
            out << "grid line " << i << (gridShown_ ? " is hidden" : " is shown") << " with Gridlines "
                << (gridShown_ ? "checked" : "unchecked");
    return out.str();
}

std::string WindowUnderModel::canvasDifference() const
{
    const QImage image = window_->picSprite->image().convertToFormat(QImage::Format_RGB32);
    if (image.width() != model::kCanvasSize || image.height() != model::kCanvasSize)
        return "the canvas image is " + std::to_string(image.width()) + "x" + std::to_string(image.height());
    for (int y = 0; y < model::kCanvasSize; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < model::kCanvasSize; ++x) {
            const model::Colour want = model_.canvas[std::size_t(y * model::kCanvasSize + x)];
            const QRgb have = line[x];
            if (model::rgb(qRed(have), qGreen(have), qBlue(have)) != want)
                return "canvas pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       hex(model::rgb(qRed(have), qGreen(have), qBlue(have))) + ", the model has " + hex(want);
        }
    }
    return {};
}

std::string WindowUnderModel::fileDifference() const
{
    for (const model::RomModel& rom : model_.roms) {
        const std::string name = rom.path.toStdString();
        struct stat status {};
        const bool present = ::lstat(QFile::encodeName(rom.path).constData(), &status) == 0;
        switch (rom.kind) {
        case model::FileKind::Missing:
            if (present) return name + " exists, the model has it missing";
            break;
        case model::FileKind::Directory:
            if (!present || !S_ISDIR(status.st_mode)) return name + " is no longer the directory the test made";
            if (!QDir(rom.path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                return "something was put into the directory " + name;
            break;
        case model::FileKind::Regular:
            if (!present || !S_ISREG(status.st_mode)) return name + " is no longer a regular file";
            if (std::size_t(status.st_size) != rom.length)
                return name + " holds " + std::to_string(status.st_size) + " bytes, the model has " +
                       std::to_string(rom.length);
            if (std::string problem = contentDifference(rom); !problem.empty()) return problem;
            break;
        }
    }
    return {};
}

// Read, not mapped: touching a hole through a mapping can make the file
// system give the file a block, which would change what a full disk allows.
std::string WindowUnderModel::contentDifference(const model::RomModel& rom) const
{
    const std::string name = rom.path.toStdString();
    const int fd = ::open(QFile::encodeName(rom.path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return name + " cannot be read by the test";
    readBuffer_.resize(rom.length);
    std::size_t got = 0;
    while (got < rom.length) {
        const ssize_t n = ::pread(fd, readBuffer_.data() + got, rom.length - got, off_t(got));
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got != rom.length) return name + " could be read only up to byte " + std::to_string(got);
    if (std::memcmp(rom.content.data(), readBuffer_.data(), rom.length) == 0) return {};
    const auto end = rom.content.begin() + std::ptrdiff_t(rom.length);
    const auto [want, have] = std::mismatch(rom.content.begin(), end, readBuffer_.begin());
    return name + " byte " + std::to_string(want - rom.content.begin()) + " is " + hex(*have) + ", the model has " +
           hex(*want);
}

void WindowUnderModel::setExtraEntries(const QString& folder, const QStringList& names)
{
    extraEntries_[QDir(folder).absolutePath()] = names;
}

std::string WindowUnderModel::folderDifference() const
{
    std::set<QString> folders;
    for (const model::RomModel& rom : model_.roms) folders.insert(QFileInfo(rom.path).absolutePath());
    for (const QString& folder : folders) {
        QStringList want;
        for (const model::RomModel& rom : model_.roms)
            if (rom.kind != model::FileKind::Missing && QFileInfo(rom.path).absolutePath() == folder)
                want << QFileInfo(rom.path).fileName();
        if (const auto extra = extraEntries_.find(folder); extra != extraEntries_.end()) want << extra->second;
        want.sort();
        QStringList have =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        have.sort();
        if (have != want)
            return "the folder " + folder.toStdString() + " holds " + have.join(QStringLiteral(", ")).toStdString() +
                   "; the model has " + want.join(QStringLiteral(", ")).toStdString();
    }
    return {};
}

std::string WindowUnderModel::chooseFile(const QString& path)
{
    return act(
        "choose file " + shown(path), [&] { window_->dlgMain.setFileName(path); },
        [&] {
            model_.fileName = path;
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::selectEntry(int index)
{
    return act(
        "select entry " + std::to_string(index), [&] { window_->cboSprite->setCurrentIndex(index); },
        [&] {
            model_.entry = index;
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::clickLoad()
{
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
    std::ostringstream what;
    what << "click swatch " << index << " with button " << hex(button) << ", modifiers " << hex(modifiers) << " at ("
         << at.x() << ", " << at.y() << ")";
    return act(
        what.str(), [&] { QTest::mouseClick(window_->picPallette[std::size_t(index)], button, modifiers, at); },
        [&] {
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
            PictureBox* swatch = window_->picPallette[std::size_t(index)];
            const QPointF at(3.5, 7.25);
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
    const QRect arrow = subControl(bar, towardsMaximum ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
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
    const QRect thumb = subControl(bar, QStyle::SC_ScrollBarSlider);
    if (!thumb.isValid() || thumb.center().isNull()) return "scroll bar " + std::to_string(channel) + " has no thumb";

    std::ostringstream what;
    what << "drag the thumb of scroll bar " << channel << " by";
    for (int step : steps) what << ' ' << step;
    int moves = 0;
    return act(
        what.str(),
        [&] {
            const auto counter = QObject::connect(bar, &QScrollBar::sliderMoved, [&moves] { ++moves; });
            QPoint at = thumb.center();
            QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
            for (int step : steps) {
                at.rx() += step;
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
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, keys);
        },
        [&] {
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
            QTest::mousePress(window_->picSprite, button, modifiers, path.front());
            for (std::size_t i = 1; i < path.size(); ++i) QTest::mouseMove(window_->picSprite, path[i]);
            QTest::mouseRelease(window_->picSprite, button, modifiers, path.back());
        },
        [&] {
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
    what.precision(17);
    what << "send mouse event " << int(type) << " to the canvas at (" << at.x() << ", " << at.y() << "), button "
         << hex(button) << ", held " << hex(held) << ", modifiers " << hex(modifiers);
    return act(
        what.str(),
        [&] {
            QMouseEvent event(type, at, window_->picSprite->mapToGlobal(at), button, held, modifiers);
            QApplication::sendEvent(window_->picSprite, &event);
        },
        [&] {
            // Positions reach the handlers in single precision.
            const float x = float(at.x());
            const float y = float(at.y());
            if (type == QEvent::MouseButtonPress) model_.canvasDown(x, y);
            if (type == QEvent::MouseMove) model_.canvasMove((held & kPaintingButtons) != Qt::NoButton, x, y);
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::toggleGrid()
{
    return act(
        "click Gridlines", [&] { QTest::mouseClick(window_->chkGrid, Qt::LeftButton); },
        [&] {
            gridShown_ = !gridShown_;
            return model::Outcome::nothing();
        });
}

std::string WindowUnderModel::changeFile(const std::string& what, std::size_t romIndex,
                                         const std::function<void(model::RomModel&)>& change)
{
    return act(
        what + " (" + model_.roms[romIndex].path.toStdString() + ")", [&] { change(model_.roms[romIndex]); },
        [] { return model::Outcome::nothing(); });
}
