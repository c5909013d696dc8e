#include "ui/frmMain.h"

#include "rom/Catalogue.h"
#include "ui/AppIcon.h"
#include "ui/CellCursor.h"
#include "ui/ColourScrollBar.h"
#include "ui/ControlTable.h"
#include "ui/FocusMark.h"
#include "ui/GridCheckBox.h"
#include "ui/GridOverlay.h"
#include "ui/LineControl.h"
#include "ui/MessageBox.h"
#include "ui/PictureBox.h"
#include "ui/ScrollBarStyle.h"
#include "ui/SpriteCanvas.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The window design's own item data, which start-up replaces with the
// catalogue's offsets before the window is first shown.
std::int32_t designItemData(int index)
{
    switch (index) {
    case 0: return 786432;
    case 1: return 786816;
    default: return 0;
    }
}

// An index of zero or more is added in brackets, so "picPallette" with 2 becomes "picPallette(2)";
// a negative index leaves the name bare. Controls are stored and looked up under this same form.
QString controlKey(std::string_view name, int index)
{
    QString key = QString::fromLatin1(name.data(), qsizetype(name.size()));
    if (index >= 0) key += QStringLiteral("(%1)").arg(index);
    return key;
}

QRect pixelGeometry(const ui::ControlRow& row)
{
    return QRect(ui::twipsToPixels(row.left), ui::twipsToPixels(row.top), ui::twipsToPixels(row.width),
                 ui::twipsToPixels(row.height));
}

QWidget* makeControl(const ui::ControlRow& row, QWidget* container)
{
    const QString caption = QString::fromLatin1(row.caption.data(), qsizetype(row.caption.size()));
    switch (row.kind) {
    case ui::ControlKind::Frame: {
        auto* frame = new QGroupBox(container);
        frame->setFocusPolicy(Qt::NoFocus);
        return frame;
    }
    case ui::ControlKind::Canvas: return new ui::SpriteCanvas(container);
    case ui::ControlKind::PictureBox: {
        auto* box = new ui::PictureBox(container);
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setLineWidth(2);
        return box;
    }
    case ui::ControlKind::ScrollBar: {
        auto* bar = new ui::ColourScrollBar(container);
        bar->setRange(0, 255);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->setValue(0);
        bar->setFocusPolicy(Qt::StrongFocus);
        return bar;
    }
    case ui::ControlKind::TextBox: {
        auto* box = new QLineEdit(container);
        // The colour boxes take texts of any length.
        box->setMaxLength(std::numeric_limits<int>::max());
        return box;
    }
    case ui::ControlKind::CheckBox: {
        auto* box = new ui::GridCheckBox(caption, container);
        box->setChecked(true);
        return box;
    }
    case ui::ControlKind::Button: return new QPushButton(caption, container);
    case ui::ControlKind::Label: {
        auto* label = new QLabel(caption, container);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ui::ControlKind::ComboBox: {
        auto* combo = new QComboBox(container);
        combo->setEditable(false);
        return combo;
    }
    }
    return nullptr;
}

bool takesFocus(ui::ControlKind kind) { return kind != ui::ControlKind::Frame && kind != ui::ControlKind::Label; }

// The window's font is "Courier New"; where it is not installed, its
// metric-compatible twin is asked for by name. A family that has to be
// substituted makes the font database search every installed face at
// start-up, and the twin is the face that search finds. The list of
// installed families is read as it stands: hasFamily() would run the same
// substitution for the name it is given.
QString windowFontFamily()
{
    const QString designed = QStringLiteral("Courier New");
    return QFontDatabase::families().contains(designed, Qt::CaseInsensitive) ? designed
                                                                             : QStringLiteral("Liberation Mono");
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(ui::kAppTitle));
    setWindowIcon(ui::appIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // 8.25 points is 11 pixels at 96 dots per inch; giving it in pixels, with
    // advances hinted to whole pixels, keeps the 7-pixel character cell that
    // the layout assumes on any screen.
    QFont font(windowFontFamily());
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);

    {
        // A text box lays out its empty text in the application font as it is
        // made, before it takes the window's font; with the window's font as
        // the application font meanwhile, no second font is opened for that.
        const QFont applicationFont = QApplication::font();
        QApplication::setFont(font);
        buildControls();
        QApplication::setFont(applicationFont);
    }
    // A menu opens as a window of its own, which takes no font from the
    // window it belongs to: the File menu and the text boxes' own menus show
    // the window's font too, and no second font is opened for them.
    QApplication::setFont(font, "QMenu");
    buildMenus();
    wireEvents();
    Form_Load();

    // The window is exactly the menu bar over the fixed client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    new ui::WindowPlacement(this);
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ui::twipsToPixels(ui::kClientWidthTwips), ui::twipsToPixels(ui::kClientHeightTwips));
    setCentralWidget(client);

    QMap<QString, QWidget*> controls;
    struct TabStop {
        int tabIndex;
        QWidget* control;
        ui::ControlKind kind;
    };
    std::vector<TabStop> tabStops;
    for (const ui::ControlRow& row : ui::controlTable()) {
        QWidget* container = row.container.empty() ? client : controls.value(controlKey(row.container, -1));
        QWidget* control = makeControl(row, container);
        const QString key = controlKey(row.name, row.index);
        control->setObjectName(key);
        control->setGeometry(pixelGeometry(row));
        controls.insert(key, control);
        if (takesFocus(row.kind)) tabStops.push_back({row.tabIndex, control, row.kind});
    }

    std::sort(tabStops.begin(), tabStops.end(), [](const TabStop& a, const TabStop& b) { return a.tabIndex < b.tabIndex; });
    for (std::size_t i = 1; i < tabStops.size(); ++i) QWidget::setTabOrder(tabStops[i - 1].control, tabStops[i].control);
    // Made after every control, so that it lies above them all.
    auto* focusMark = new ui::FocusMark(client);
    // The check box's own box lies on its left edge, which a mark on the
    // edge would cover in part.
    for (const TabStop& stop : tabStops) {
        const bool around = stop.kind == ui::ControlKind::Canvas || stop.kind == ui::ControlKind::CheckBox;
        focusMark->addTarget(stop.control, around ? ui::FocusMark::Place::AroundIt : ui::FocusMark::Place::OnEdge);
    }

    auto get = [&controls](const char* name) { return controls.value(QString::fromLatin1(name)); };
    Frame1 = qobject_cast<QGroupBox*>(get("Frame1"));
    Frame2 = qobject_cast<QGroupBox*>(get("Frame2"));
    Frame3 = qobject_cast<QGroupBox*>(get("Frame3"));
    Frame4 = qobject_cast<QGroupBox*>(get("Frame4"));
    picSprite = qobject_cast<ui::SpriteCanvas*>(get("picSprite"));
    picForeColor = qobject_cast<ui::PictureBox*>(get("picForeColor"));
    for (int i = 0; i < 4; ++i)
        picPallette[i] = qobject_cast<ui::PictureBox*>(controls.value(controlKey("picPallette", i)));
    hsR = qobject_cast<QScrollBar*>(get("hsR"));
    hsG = qobject_cast<QScrollBar*>(get("hsG"));
    hsB = qobject_cast<QScrollBar*>(get("hsB"));
    txtR = qobject_cast<QLineEdit*>(get("txtR"));
    txtG = qobject_cast<QLineEdit*>(get("txtG"));
    txtB = qobject_cast<QLineEdit*>(get("txtB"));
    chkGrid = qobject_cast<QCheckBox*>(get("chkGrid"));
    cmdSave = qobject_cast<QPushButton*>(get("cmdSave"));
    lblAddress = qobject_cast<QLabel*>(get("lblAddress"));
    cmdSpriteBwd = qobject_cast<QPushButton*>(get("cmdSpriteBwd"));
    lblSpritePos = qobject_cast<QLabel*>(get("lblSpritePos"));
    cmdSpriteFwd = qobject_cast<QPushButton*>(get("cmdSpriteFwd"));
    lblEditor[0] = qobject_cast<QLabel*>(controls.value(controlKey("lblEditor", 0)));
    cboSprite = qobject_cast<QComboBox*>(get("cboSprite"));
    cmdLoad = qobject_cast<QPushButton*>(get("cmdLoad"));

    auto* scrollBarStyle = new ui::ScrollBarStyle;
    scrollBarStyle->setParent(this);
    for (QScrollBar* bar : {hsR, hsG, hsB}) bar->setStyle(scrollBarStyle);

    QPalette addressPalette = lblAddress->palette();
    addressPalette.setColor(QPalette::WindowText, Qt::black);
    lblAddress->setPalette(addressPalette);

    auto* grid = new ui::GridOverlay(picSprite);
    grid->setObjectName(QStringLiteral("lnGridOverlay"));
    for (int i = 0; i < ui::kGridLineCount; ++i) lnGrid[std::size_t(i)] = &grid->line(i);
    cellCursor = new ui::CellCursor(picSprite);

    QStringList labels;
    for (const rom::CatalogueEntry& entry : rom::catalogue())
        labels << QString::fromLatin1(entry.label.data(), qsizetype(entry.label.size()));
    cboSprite->addItems(labels);
    for (const rom::CatalogueEntry& entry : rom::catalogue()) cboSprite->setItemData(entry.index, designItemData(entry.index));
    // A list box selects its first item as soon as it has one; the window
    // opens with nothing selected.
    cboSprite->setCurrentIndex(-1);
}

void frmMain::buildMenus()
{
    mnufile = menuBar()->addMenu(QStringLiteral("&File"));
    mnufile->setObjectName(QStringLiteral("mnufile"));
    mnuFileLoad = mnufile->addAction(QStringLiteral("&Load Rom..."));
    mnuFileLoad->setObjectName(QStringLiteral("mnuFileLoad"));
    mnuFileSave = mnufile->addAction(QStringLiteral("&Save Rom..."));
    mnuFileSave->setObjectName(QStringLiteral("mnuFileSave"));
    mnuFileSep = mnufile->addSeparator();
    mnuFileSep->setObjectName(QStringLiteral("mnuFileSep"));
    mnuFileQuit = mnufile->addAction(QStringLiteral("&Quit"));
    mnuFileQuit->setObjectName(QStringLiteral("mnuFileQuit"));
    // An action placed straight in the menu bar, not a menu, so choosing it triggers the handler
    // at once.
    mnuAbout = menuBar()->addAction(QStringLiteral("&About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
}

void frmMain::wireEvents()
{
    connect(cmdLoad, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
    connect(cmdSpriteBwd, &QPushButton::clicked, this, [this] { cmdSpriteBwd_Click(); });
    connect(cmdSpriteFwd, &QPushButton::clicked, this, [this] { cmdSpriteFwd_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(mnuFileLoad, &QAction::triggered, this, [this] { mnuFileLoad_Click(); });
    connect(mnuFileQuit, &QAction::triggered, this, [this] { mnuFileQuit_Click(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });

    connect(picSprite, &ui::PictureBox::mouseDown, this,
            [this](int button, int shift, float x, float y) { picSprite_MouseDown(button, shift, x, y); });
    connect(picSprite, &ui::PictureBox::mouseMove, this,
            [this](int button, int shift, float x, float y) { picSprite_MouseMove(button, shift, x, y); });
    // Space on the canvas paints the cell under its cursor as a left press there does.
    connect(cellCursor, &ui::CellCursor::paintAt, this, [this](float x, float y) { picSprite_MouseDown(1, 0, x, y); });
    for (int i = 0; i < 4; ++i) {
        connect(picPallette[std::size_t(i)], &ui::PictureBox::mouseDown, this,
                [this, i](int button, int shift, float x, float y) { picPallette_MouseDown(i, button, shift, x, y); });
        // From the keyboard a swatch is chosen as by a left click on it.
        connect(picPallette[std::size_t(i)], &ui::PictureBox::activated, this,
                [this, i] { picPallette_MouseDown(i, 1, 0, 0.0f, 0.0f); });
    }

    connect(hsR, &QScrollBar::valueChanged, this, [this] { hsR_Change(); });
    connect(hsG, &QScrollBar::valueChanged, this, [this] { hsG_Change(); });
    connect(hsB, &QScrollBar::valueChanged, this, [this] { hsB_Change(); });
    connect(hsR, &QScrollBar::sliderMoved, this, [this] { hsR_Scroll(); });
    connect(hsG, &QScrollBar::sliderMoved, this, [this] { hsG_Scroll(); });
    connect(hsB, &QScrollBar::sliderMoved, this, [this] { hsB_Scroll(); });
    connect(txtR, &QLineEdit::textChanged, this, [this] { txtR_Change(); });
    connect(txtG, &QLineEdit::textChanged, this, [this] { txtG_Change(); });
    connect(txtB, &QLineEdit::textChanged, this, [this] { txtB_Change(); });

    connect(chkGrid, &QCheckBox::stateChanged, this, [this] { chkGrid_Click(); });
}

void frmMain::Form_Load()
{
    // The palette is held twice, packed in Palette and split by channel in PaletteRGB, so both are
    // filled together to describe the same four colours.
    for (std::size_t k = 0; k < 4; ++k) {
        core.Palette[k] = modCore::kDefaultPalette[k];
        core.PaletteRGB[k].R = modCore::kDefaultPaletteRGB[k].R;
        core.PaletteRGB[k].G = modCore::kDefaultPaletteRGB[k].G;
        core.PaletteRGB[k].B = modCore::kDefaultPaletteRGB[k].B;
    }
    for (std::size_t k = 0; k < 4; ++k) picPallette[k]->setBackColor(core.Palette[k]);
    // Acts as a left press without modifiers on the first palette box, so the opening selection
    // takes the same path as a user's. It follows the loops so that the handler finds the palette
    // and boxes filled.
    picPallette_MouseDown(0, 1, 0, 0.0f, 0.0f);
    // The list must already hold its items, because setItemData() ignores an index that has no
    // row.
    rom::attachCatalogueOffsets([this](int index, std::int32_t baseOffset) { cboSprite->setItemData(index, baseOffset); });
}
