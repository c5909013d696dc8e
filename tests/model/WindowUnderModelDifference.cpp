/*
 * Looks for the first disagreement between window, disk and model, and describes it in one
 * sentence; an empty text means there is none. difference() goes through the editing state, the
 * canvas pixels, the ROM files and their folders in that order, and a later stage runs only if the
 * earlier ones found nothing. The file stages go to the disk itself and not through the program,
 * so a write the window never reported is noticed too. Nothing here changes the window, the model
 * or the files.
 */
#include "tests/model/WindowUnderModel.h"

#include "tests/model/Describe.h"
#include "ui/CellCursor.h"
#include "ui/LineControl.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// The comparison of everything the user can see, the shared editing state,
// the ROM files and their folders against the model.

using describe::hex;
using describe::shown;

std::string WindowUnderModel::difference() const
{
    // A problem from startup hides all the other checks, so it is reported again on every call
    // instead of the differences that follow from it.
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
    // An empty stream means no difference so far. The later checks and loops test tellp() == 0
    // first, so the text names just the first difference and two findings never run together.
    std::ostringstream out;

    if (w.core.CurColor != m.curColor)
        out << "CurColor is " << int(w.core.CurColor) << ", the model has " << m.curColor;
    // For each colour the separate components come first, then the packed value, then the colour
    // on screen. The report thus names the earliest of the three that is wrong.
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
    if (out.tellp() == 0 && w.cellCursor->cell() != QPoint(m.cursorX, m.cursorY))
        out << "the cell cursor stands on (" << w.cellCursor->cell().x() << ", " << w.cellCursor->cell().y()
            << "), the model has (" << m.cursorX << ", " << m.cursorY << ")";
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
        // The model keeps the 64 bytes in one row, the program in rows of 16: byte 37 is
        // tiles[2][5].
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
    // Format_RGB32 stores one QRgb per pixel, which the cast of the scan line below relies on. A
    // null image stays null in the conversion and is reported as 0x0.
    const QImage image = window_->picSprite->image().convertToFormat(QImage::Format_RGB32);
    if (image.width() != model::kCanvasSize || image.height() != model::kCanvasSize)
        return "the canvas image is " + std::to_string(image.width()) + "x" + std::to_string(image.height());
    for (int y = 0; y < model::kCanvasSize; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < model::kCanvasSize; ++x) {
            // The model's pixels lie row by row, so (3, 2) is found at 2 * kCanvasSize + 3.
            const model::Colour want = model_.canvas[std::size_t(y * model::kCanvasSize + x)];
            const QRgb have = line[x];
            // QRgb carries an alpha byte, so the three components are packed again with model::rgb
            // before they are compared.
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
        // lstat does not follow links. A dangling link therefore counts as present, and a ROM
        // replaced by a link to an identical file fails the S_ISREG test below.
        const bool present = ::lstat(QFile::encodeName(rom.path).constData(), &status) == 0;
        switch (rom.kind) {
        case model::FileKind::Missing:
            if (present) return name + " exists, the model has it missing";
            break;
        case model::FileKind::Directory:
            if (!present || !S_ISDIR(status.st_mode)) return name + " is no longer the directory the test made";
            // Hidden and System are needed to notice dot files, sockets and broken links, which a
            // plain listing leaves out.
            if (!QDir(rom.path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                return "something was put into the directory " + name;
            break;
        case model::FileKind::Regular:
            if (!present || !S_ISREG(status.st_mode)) return name + " is no longer a regular file";
            // The size has to match first, because contentDifference() reads just rom.length bytes
            // and would not notice data added after them.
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
    // O_NONBLOCK keeps the open from waiting for a writer should the path have become a pipe since
    // lstat. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(rom.path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return name + " cannot be read by the test";
    // The buffer is a member so that its memory is reused from ROM to ROM and from step to step.
    readBuffer_.resize(rom.length);
    std::size_t got = 0;
    // pread may deliver less than asked for, so reading goes on from the bytes already there. End
    // of file and an error both end the loop, and the shortfall is reported below.
    while (got < rom.length) {
        const ssize_t n = ::pread(fd, readBuffer_.data() + got, rom.length - got, off_t(got));
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got != rom.length) return name + " could be read only up to byte " + std::to_string(got);
    // The usual case, equal contents, ends here. Past this line a difference is certain, so
    // std::mismatch stops before the end and both iterators can be dereferenced.
    if (std::memcmp(rom.content.data(), readBuffer_.data(), rom.length) == 0) return {};
    const auto end = rom.content.begin() + std::ptrdiff_t(rom.length);
    const auto [want, have] = std::mismatch(rom.content.begin(), end, readBuffer_.begin());
    return name + " byte " + std::to_string(want - rom.content.begin()) + " is " + hex(*have) + ", the model has " +
           hex(*want);
}

std::string WindowUnderModel::folderDifference() const
{
    // A set, so that a folder shared by several ROMs is listed once.
    std::set<QString> folders;
    for (const model::RomModel& rom : model_.roms) folders.insert(QFileInfo(rom.path).absolutePath());
    for (const QString& folder : folders) {
        QStringList want;
        // A missing ROM adds no name, so a file that turns up in its place shows as a surplus
        // entry.
        for (const model::RomModel& rom : model_.roms)
            if (rom.kind != model::FileKind::Missing && QFileInfo(rom.path).absolutePath() == folder)
                want << QFileInfo(rom.path).fileName();
        // The key must be spelled as absolutePath() returns it; the same folder written with a
        // trailing slash would not be found.
        if (const auto extra = extraEntries_.find(folder); extra != extraEntries_.end()) want << extra->second;
        want.sort();
        QStringList have =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // entryList() has an order of its own, so both lists are sorted the same way before they
        // are compared. A name occurring twice counts twice.
        have.sort();
        if (have != want)
            return "the folder " + folder.toStdString() + " holds " + have.join(QStringLiteral(", ")).toStdString() +
                   "; the model has " + want.join(QStringLiteral(", ")).toStdString();
    }
    return {};
}
