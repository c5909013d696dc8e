#pragma once

#include "core/ModCore.h"
#include "rom/RomFile.h"
#include "rom/RomLock.h"
#include "ui/GridLines.h"
#include "ui/OpenFileDialog.h"

#include <QMainWindow>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace ui {
class CellCursor;
class LineControl;
class PictureBox;
class SpriteCanvas;
}  // namespace ui
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;

// The editor's only window. Controls and handlers carry the names of the
// window design; handlers are public so that start-up and the tests can call
// them the way the toolkit does.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The shared editing state: Sprite, Palette, PaletteRGB, CurColor.
    modCore::ModCore core;

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    ui::SpriteCanvas* picSprite = nullptr;
    std::array<ui::LineControl*, ui::kGridLineCount> lnGrid{};
    // The canvas's cell cursor for painting from the keyboard.
    ui::CellCursor* cellCursor = nullptr;
    ui::PictureBox* picForeColor = nullptr;
    std::array<ui::PictureBox*, 4> picPallette{};
    QScrollBar* hsR = nullptr;
    QScrollBar* hsG = nullptr;
    QScrollBar* hsB = nullptr;
    QLineEdit* txtR = nullptr;
    QLineEdit* txtG = nullptr;
    QLineEdit* txtB = nullptr;
    QCheckBox* chkGrid = nullptr;
    QPushButton* cmdSave = nullptr;
    QLabel* lblAddress = nullptr;
    QPushButton* cmdSpriteBwd = nullptr;
    QLabel* lblSpritePos = nullptr;
    QPushButton* cmdSpriteFwd = nullptr;
    std::array<QLabel*, 1> lblEditor{};
    QComboBox* cboSprite = nullptr;
    QPushButton* cmdLoad = nullptr;
    ui::OpenFileDialog dlgMain;

    QMenu* mnufile = nullptr;
    QAction* mnuFileLoad = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSep = nullptr;
    QAction* mnuFileQuit = nullptr;
    QAction* mnuAbout = nullptr;

    void Form_Load();

    // Frames
    void mnuFileLoad_Click();
    void cmdLoad_Click();
    void cmdSpriteFwd_Click();
    void cmdSpriteBwd_Click();
    void cmdSave_Click();

    // Painting
    void picSprite_MouseDown(int Button, int Shift, float X, float Y);
    void picSprite_MouseMove(int Button, int Shift, float X, float Y);

    // Palette
    void picPallette_MouseDown(int Index, int Button, int Shift, float X, float Y);
    void hsR_Change();
    void hsG_Change();
    void hsB_Change();
    void hsR_Scroll();
    void hsG_Scroll();
    void hsB_Scroll();
    void txtR_Change();
    void txtG_Change();
    void txtB_Change();

    // Grid, menus and About
    void chkGrid_Click();
    void mnuFileQuit_Click();
    void mnuAbout_Click();

    // Seven lines joined by CR LF, without a trailing line break.
    static QString aboutText();

    // How long a read or a save waits for the ROM's lock while the tool
    // holds it (the tool's own wait).
    std::chrono::milliseconds romLockWait = rom::kRomLockWait;
    // True while a read or a save waits for the ROM's lock.
    bool waitingForRomLock() const { return waitingForLock_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Channel {
        QScrollBar* scrollBar;
        QLineEdit* textBox;
        std::uint8_t modCore::RGBTriple::*field;
    };

    void buildControls();
    void buildMenus();
    void wireEvents();

    // 0 selects R, 1 selects G and any other value selects B.
    Channel channel(int which) const;
    // Moves the scroll bar only; the palette entry and swatch are updated in channelScrollChange.
    void channelTextChange(const Channel& ch);
    // Rewrites the box as a number, stores that component and recolours the current swatch from
    // all three boxes.
    void channelScrollChange(const Channel& ch);

    bool frameCommandAllowed() const;
    void readFrame(int frame);
    std::string lockRom(const std::string& path, rom::RomLock& lock);
    void reportReadFault(int frame, const QString& fault);
    void reportSaveFault(int frame, const QString& fault, bool fileMayHaveChanged);
    std::string romPath() const;
    std::int32_t selectedBaseOffset() const;

    bool waitingForLock_ = false;
    bool closeAfterWait_ = false;
};
