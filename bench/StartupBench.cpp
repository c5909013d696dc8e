// Creating the editor window, which builds every control and runs
// Form_Load, against an empty main window of the same size, and against the
// same widget tree built bare: the toolkit's own cost of the controls the
// window must hold, without fonts, icon, wiring, tab order or Form_Load.
#include "bench/BenchWindow.h"

#include "rom/Catalogue.h"
#include "ui/ControlTable.h"
#include "ui/frmMain.h"
#include "ui/GridLines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

#include <memory>

namespace {

QSize editorWindowSize() { return BenchWindow::instance().window().size(); }

// Makes the plain Qt widget for a table row; the container becomes its parent and so its owner,
// hence the raw pointer.
QWidget* bareControl(const ui::ControlRow& row, QWidget* container)
{
    const QString caption = QString::fromLatin1(row.caption.data(), qsizetype(row.caption.size()));
    switch (row.kind) {
    case ui::ControlKind::Frame: return new QGroupBox(container);
    case ui::ControlKind::Canvas:
    case ui::ControlKind::PictureBox: return new QFrame(container);
    case ui::ControlKind::ScrollBar: return new QScrollBar(Qt::Horizontal, container);
    case ui::ControlKind::TextBox: return new QLineEdit(container);
    case ui::ControlKind::CheckBox: return new QCheckBox(caption, container);
    case ui::ControlKind::Button: return new QPushButton(caption, container);
    case ui::ControlKind::Label: return new QLabel(caption, container);
    case ui::ControlKind::ComboBox: return new QComboBox(container);
    }
    // Reached only by a kind with no case above; bareWidgetTree uses the result unchecked, so each
    // kind in the table needs a case.
    return nullptr;
}

std::unique_ptr<QMainWindow> bareWidgetTree(QSize size)
{
    auto window = std::make_unique<QMainWindow>();
    auto* client = new QWidget(window.get());
    window->setCentralWidget(client);
    // The keys are views and hold no text of their own, so the names they point to must outlive
    // this map.
    QMap<std::string_view, QWidget*> containers;
    for (const ui::ControlRow& row : ui::controlTable()) {
        // A container's row has to come before the rows inside it: value() gives null for a name
        // not yet inserted, and the control would then be a top-level widget that the window does
        // not own.
        QWidget* control = bareControl(row, row.container.empty() ? client : containers.value(row.container));
        control->setGeometry(ui::twipsToPixels(row.left), ui::twipsToPixels(row.top), ui::twipsToPixels(row.width),
                             ui::twipsToPixels(row.height));
        containers.insert(row.name, control);
        // The cast is null for other controls; each combo box gets one item per catalogue entry,
        // which counts towards the tree's cost.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            for (const rom::CatalogueEntry& entry : rom::catalogue())
                combo->addItem(QString::fromLatin1(entry.label.data(), qsizetype(entry.label.size())));
    }
    QWidget* canvas = containers.value("picSprite");
    for (const ui::GridLine& line : ui::gridLines()) {
        auto* widget = new QWidget(canvas);
        // Lines are one pixel thick and 128 long: a vertical one at position 16 covers x 16, y 0
        // to 127.
        widget->setGeometry(line.vertical ? QRect(line.position, 0, 1, 128) : QRect(0, line.position, 128, 1));
    }
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Load Rom..."));
    file->addAction(QStringLiteral("&Save Rom..."));
    file->addSeparator();
    file->addAction(QStringLiteral("&Quit"));
    window->menuBar()->addAction(QStringLiteral("&About"));
    window->setFixedSize(size);
    // The window is returned unshown, and deleting it deletes the whole tree through Qt's parent
    // links.
    return window;
}

void BM_WindowStartup(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared outside the lambda, so the window is destroyed at the end of the loop body and
        // not inside the timed call.
        std::unique_ptr<frmMain> window;
        timeOneIteration(state, [&] { window = std::make_unique<frmMain>(); });
    }
}

void BM_EmptyWindow(benchmark::State& state)
{
    const QSize size = editorWindowSize();
    for (auto _ : state) {
        std::unique_ptr<QMainWindow> window;
        timeOneIteration(state, [&] {
            window = std::make_unique<QMainWindow>();
            window->setFixedSize(size);
        });
    }
}

void BM_BareWidgetTree(benchmark::State& state)
{
    const QSize size = editorWindowSize();
    for (auto _ : state) {
        std::unique_ptr<QMainWindow> window;
        timeOneIteration(state, [&] { window = bareWidgetTree(size); });
    }
}

}  // namespace

// With manual time the library reports the time each iteration sets, not its own clock's, and the
// fixed count gives all three benchmarks 100 iterations.
BENCHMARK(BM_WindowStartup)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyWindow)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWidgetTree)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
