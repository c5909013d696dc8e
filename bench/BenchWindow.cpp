/*
 * Builds the state the benchmarks share: a patterned ROM image on disk, a set of patterned frames
 * and a shown editor window pointed at that image. The constructor does it all in order and
 * publishes the instance last, so instance() throws until everything is ready and again after
 * destruction. A failure at any step throws, which main() turns into an error exit.
 */
#include "bench/BenchWindow.h"

#include "ui/frmMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {

constexpr qint64 kRomSize = 1 << 20;

BenchWindow* theInstance = nullptr;

}  // namespace

BenchWindow& BenchWindow::instance()
{
    if (!theInstance) throw std::logic_error("no BenchWindow exists");
    return *theInstance;
}

BenchWindow::BenchWindow()
{
    if (!romDir_.isValid()) throw std::runtime_error("cannot create a temporary folder for the ROM image");
    const QString path = romDir_.filePath(QStringLiteral("bench.gbc"));
    QByteArray content(kRomSize, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is (1792 + 1) & 0xFF = 1.
    for (qint64 i = 0; i < kRomSize; ++i) content[i] = char((i * 7 + i / 251) & 0xFF);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != kRomSize)
        throw std::runtime_error("cannot write the ROM image " + path.toStdString());
    file.close();
    romPath_ = QFile::encodeName(path).toStdString();

    for (std::size_t f = 0; f < kFrameCount; ++f)
        for (std::size_t i = 0; i < modCore::kFrameBytes; ++i)
            frames_[f].byte(i) = std::uint8_t((f * 131 + i * 37 + i / 5) & 0xFF);

    window_ = std::make_unique<frmMain>();
    window_->dlgMain.setFileName(path);
    window_->cboSprite->setCurrentIndex(0);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) throw std::runtime_error("the editor window was never shown");
    settleEvents();
    theInstance = this;
}

BenchWindow::~BenchWindow() { theInstance = nullptr; }

void settleEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
