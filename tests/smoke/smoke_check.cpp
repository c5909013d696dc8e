// Starts the real editor on the X display this program runs on, waits until
// its window shows, and checks the screenshot the way a person would look at
// the freshly opened window: the grid over the blank canvas, the four swatches
// and the selected colour in their places, the window's size and position.
//
//   smoke_check EDITOR SCREENSHOT.png
//
// There is no window manager under a bare X server, so the window has no
// decoration and its top-left pixel is the top-left of its menu bar.

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kLightOrange = 0xFFC080;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlack = 0x000000;
// The editor's canvas colour before a frame is drawn (ui/SpriteCanvas.cpp).
constexpr QRgb kBlankCanvas = 0xC0C0C0;

constexpr int kClientWidth = 449;
constexpr int kClientHeight = 225;
constexpr int kCanvasSize = 128;
constexpr int kCell = 8;
// The canvas lies at (8, 16) in Frame1, which lies at (8, 8) in the client area.
constexpr QPoint kCanvasInClient(16, 24);
// Frame2 lies at (160, 8); in it the selected colour at (16, 16) and the
// swatches from (64, 16), 24 pixels apart, each 25 x 57 with a 2-pixel border.
constexpr QPoint kForeColorInClient(176, 24);
constexpr QPoint kFirstSwatchInClient(224, 24);
constexpr int kSwatchPitch = 24;
constexpr int kSwatchWidth = 25;
constexpr int kSwatchHeight = 57;
constexpr int kSwatchBorder = 2;

constexpr int kStartTimeoutMs = 20000;
constexpr int kPollMs = 100;

QString hex(QRgb colour) { return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

// One screenshot of the whole screen, read as 24-bit colours; pixels off the
// screen read as an impossible value so that no check can match them.
class Shot {
public:
    explicit Shot(QImage image) : image_(std::move(image)) {}

    const QImage& image() const { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    QRgb at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width() || y >= height()) return 0xFF000000;
        return image_.pixel(x, y) & 0xFFFFFF;
    }
    QRgb at(QPoint p) const { return at(p.x(), p.y()); }

private:
    QImage image_;
};

// What the canvas shows at (x, y) right after start-up: the two red lines at
// 64, white lines at the other multiples of 8 from 8 to 120, the blank colour
// between. Which line lies on top where a red and a white line cross is the
// toolkit's business, so either colour is right there.
bool canvasPixelIsRight(int x, int y, QRgb seen)
{
    const bool whiteX = x % kCell == 0 && x > 0 && x != 64;
    const bool whiteY = y % kCell == 0 && y > 0 && y != 64;
    if (x == 64 || y == 64) {
        if ((x == 64 && whiteY) || (y == 64 && whiteX)) return seen == kRed || seen == kWhite;
        return seen == kRed;
    }
    if (whiteX || whiteY) return seen == kWhite;
    return seen == kBlankCanvas;
}

// The top-left corner of the blank canvas: the one place where the blank
// colour has white lines 8 pixels to the right and below and red ones 64.
std::optional<QPoint> findCanvas(const Shot& shot)
{
    for (int y = 0; y + kCanvasSize <= shot.height(); ++y) {
        for (int x = 0; x + kCanvasSize <= shot.width(); ++x) {
            if (shot.at(x, y) == kBlankCanvas && shot.at(x + kCell, y) == kWhite && shot.at(x, y + kCell) == kWhite
                && shot.at(x + 64, y) == kRed && shot.at(x, y + 64) == kRed
                && shot.at(x + kCanvasSize - 1, y + kCanvasSize - 1) == kBlankCanvas) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

class Checks {
public:
    void expect(bool holds, const QString& what)
    {
        if (!holds) failures_ << what;
    }
    void note(const QString& found) { notes_ << found; }
    bool passed() const { return failures_.isEmpty(); }
    const QStringList& failures() const { return failures_; }
    const QStringList& notes() const { return notes_; }

private:
    QStringList failures_;
    QStringList notes_;
};

void checkCanvas(const Shot& shot, QPoint canvas, Checks& checks)
{
    int wrong = 0;
    QString first;
    for (int y = 0; y < kCanvasSize; ++y) {
        for (int x = 0; x < kCanvasSize; ++x) {
            const QRgb seen = shot.at(canvas.x() + x, canvas.y() + y);
            if (!canvasPixelIsRight(x, y, seen) && wrong++ == 0)
                first = QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(hex(seen));
        }
    }
    checks.expect(wrong == 0, QStringLiteral("canvas: %1 of %2 pixels are not grid or blank canvas, first %3")
                                  .arg(wrong).arg(kCanvasSize * kCanvasSize).arg(first));

    // The blank colour stops at the canvas's edges, so the canvas is 128 x 128.
    for (int i = 0; i < kCanvasSize; ++i) {
        const bool edgesEnd = shot.at(canvas.x() - 1, canvas.y() + i) != kBlankCanvas
            && shot.at(canvas.x() + kCanvasSize, canvas.y() + i) != kBlankCanvas
            && shot.at(canvas.x() + i, canvas.y() - 1) != kBlankCanvas
            && shot.at(canvas.x() + i, canvas.y() + kCanvasSize) != kBlankCanvas;
        if (!edgesEnd) {
            checks.expect(false, QStringLiteral("canvas: the blank colour reaches past its 128 x 128 pixels near %1").arg(i));
            return;
        }
    }
}

// All pixels of a rectangle have one colour; gives it, or nothing.
std::optional<QRgb> uniformColour(const Shot& shot, int left, int top, int width, int height)
{
    const QRgb colour = shot.at(left, top);
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (shot.at(x, y) != colour) return std::nullopt;
        }
    }
    return colour;
}

// A colour box: its inside in the expected colour and a sunken 2-pixel
// border, darker along the top and left than along the bottom and right.
// A swatch's right border is partly covered by its right-hand neighbour, so
// only the columns given are looked at there.
void checkColourBox(const Shot& shot, const QString& name, QPoint box, QRgb expected, int visibleRightBorder, Checks& checks)
{
    const int inside = kSwatchBorder;
    const int insideWidth = kSwatchWidth - 2 * kSwatchBorder;
    const int insideHeight = kSwatchHeight - 2 * kSwatchBorder;
    const QRgb centre = shot.at(box.x() + kSwatchWidth / 2, box.y() + kSwatchHeight / 2);
    checks.expect(uniformColour(shot, box.x() + inside, box.y() + inside, insideWidth, insideHeight) == expected,
                  QStringLiteral("%1: the inside %2 x %3 is not all %4 (centre %5)")
                      .arg(name).arg(insideWidth).arg(insideHeight).arg(hex(expected)).arg(hex(centre)));

    const auto top = uniformColour(shot, box.x() + inside, box.y(), insideWidth, kSwatchBorder);
    const auto left = uniformColour(shot, box.x(), box.y() + inside, kSwatchBorder, insideHeight);
    const auto bottom = uniformColour(shot, box.x() + inside, box.y() + kSwatchHeight - kSwatchBorder, insideWidth, kSwatchBorder);
    const auto right = uniformColour(shot, box.x() + kSwatchWidth - kSwatchBorder, box.y() + inside, visibleRightBorder, insideHeight);
    const bool sunken = top && left && bottom && right && *top == *left && *bottom == *right && *top != expected
        && qGray(*top) < qGray(*bottom);
    checks.expect(sunken, QStringLiteral("%1: no sunken 2-pixel border around the %2 x %3 box")
                              .arg(name).arg(kSwatchWidth).arg(kSwatchHeight));
}

void checkColourBoxes(const Shot& shot, QPoint client, Checks& checks)
{
    const QRgb swatches[] = {kWhite, kLightOrange, kRed, kBlack};
    for (int k = 0; k < 4; ++k) {
        const QPoint at = client + kFirstSwatchInClient + QPoint(k * kSwatchPitch, 0);
        const int visibleRight = k == 3 ? kSwatchBorder : kSwatchBorder - 1;
        checkColourBox(shot, QStringLiteral("swatch %1").arg(k), at, swatches[k], visibleRight, checks);
    }
    checkColourBox(shot, QStringLiteral("selected colour"), client + kForeColorInClient, kWhite, kSwatchBorder, checks);

    // Nothing of the row of swatches reaches past its 97 x 57 pixels.
    const QPoint row = client + kFirstSwatchInClient;
    const int rowWidth = 3 * kSwatchPitch + kSwatchWidth;
    const QRgb background = shot.at(row - QPoint(1, 1));
    const bool above = uniformColour(shot, row.x() - 1, row.y() - 1, rowWidth + 2, 1) == background;
    const bool below = uniformColour(shot, row.x() - 1, row.y() + kSwatchHeight, rowWidth + 2, 1) == background;
    const bool leftOf = uniformColour(shot, row.x() - 1, row.y(), 1, kSwatchHeight) == background;
    const bool rightOf = uniformColour(shot, row.x() + rowWidth, row.y(), 1, kSwatchHeight) == background;
    checks.expect(above && below && leftOf && rightOf,
                  QStringLiteral("swatches: the row is not exactly %1 x %2 on the frame's background").arg(rowWidth).arg(kSwatchHeight));
}

// Walks from the client area's corner over its plain background to find the
// window's edges, the menu bar above it and the window's place on the screen.
void checkWindow(const Shot& shot, QPoint client, Checks& checks)
{
    const QPoint probe = client + QPoint(4, 4);  // left of and above every frame
    const QRgb background = shot.at(probe);
    int left = probe.x();
    while (shot.at(left - 1, probe.y()) == background) --left;
    int right = probe.x();
    while (shot.at(right + 1, probe.y()) == background) ++right;
    int bottom = probe.y();
    while (shot.at(probe.x(), bottom + 1) == background) ++bottom;

    const int width = right - left + 1;
    const int height = bottom - client.y() + 1;
    checks.expect(left == client.x() && width == kClientWidth && height == kClientHeight,
                  QStringLiteral("window: the client area is %1 x %2 from (%3, %4), the canvas puts it at (%5, %6) and it should be %7 x %8")
                      .arg(width).arg(height).arg(left).arg(client.y()).arg(client.x()).arg(client.y())
                      .arg(kClientWidth).arg(kClientHeight));

    // Above the client area the menu bar runs up to the screen's own colour.
    const QRgb screenColour = shot.at(left - 1, probe.y());
    int top = client.y();
    while (top > 0 && shot.at(probe.x(), top - 1) != screenColour) --top;
    const int menuHeight = client.y() - top;
    bool menuText = false;
    for (int y = top; y < client.y() && !menuText; ++y) {
        for (int x = left; x <= right && !menuText; ++x) menuText = qGray(shot.at(x, y)) < 96;
    }
    checks.expect(menuHeight > 0 && menuText,
                  QStringLiteral("window: no menu bar with captions above the client area (%1 rows)").arg(menuHeight));

    const int windowHeight = bottom - top + 1;
    const bool centred = std::abs(2 * left + width - shot.width()) <= 1 && std::abs(2 * top + windowHeight - shot.height()) <= 1;
    checks.expect(centred, QStringLiteral("window: %1 x %2 at (%3, %4) is not centred on the %5 x %6 screen")
                               .arg(width).arg(windowHeight).arg(left).arg(top).arg(shot.width()).arg(shot.height()));
    checks.note(QStringLiteral("window %1 x %2 at (%3, %4), menu bar %5 rows, client area %6 x %7 from (%8, %9)")
                    .arg(width).arg(windowHeight).arg(left).arg(top).arg(menuHeight).arg(width).arg(height)
                    .arg(client.x()).arg(client.y()));
}

Checks checkShot(const Shot& shot, QPoint canvas)
{
    Checks checks;
    const QPoint client = canvas - kCanvasInClient;
    checkCanvas(shot, canvas, checks);
    checkColourBoxes(shot, client, checks);
    checkWindow(shot, client, checks);
    return checks;
}

void stopEditor(QProcess& editor)
{
    if (editor.state() == QProcess::NotRunning) return;
    editor.terminate();
    if (!editor.waitForFinished(5000)) {
        editor.kill();
        editor.waitForFinished(5000);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s EDITOR SCREENSHOT.png\n", argv[0]);
        return 2;
    }
    const QString editorPath = QString::fromLocal8Bit(argv[1]);
    const QString screenshotPath = QString::fromLocal8Bit(argv[2]);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "no screen on platform %s\n", qPrintable(QGuiApplication::platformName()));
        return 1;
    }

    QProcess editor;
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.start(editorPath, {});
    if (!editor.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s: %s\n", qPrintable(editorPath), qPrintable(editor.errorString()));
        return 1;
    }

    // Poll until the whole window is painted as expected, or time runs out;
    // the last screenshot and its findings are what gets reported.
    QElapsedTimer clock;
    clock.start();
    std::optional<Shot> shot;
    std::optional<QPoint> canvas;
    Checks checks;
    while (clock.elapsed() < kStartTimeoutMs && editor.state() == QProcess::Running) {
        shot.emplace(screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32));
        canvas = findCanvas(*shot);
        if (canvas) {
            checks = checkShot(*shot, *canvas);
            if (checks.passed()) break;
        }
        QThread::msleep(kPollMs);
    }
    const bool stillRunning = editor.state() == QProcess::Running;
    stopEditor(editor);

    if (shot) {
        if (!shot->image().save(screenshotPath)) std::fprintf(stderr, "cannot save the screenshot to %s\n", qPrintable(screenshotPath));
        else std::printf("screenshot: %s\n", qPrintable(screenshotPath));
    }
    if (!stillRunning) {
        std::fprintf(stderr, "the editor ended before its window was checked (exit code %d)\n", editor.exitCode());
        return 1;
    }
    if (!canvas) {
        std::fprintf(stderr, "no blank canvas appeared within %d ms: %s with white lines 8 and red lines 64 pixels "
                             "right of and below its corner\n", kStartTimeoutMs, qPrintable(hex(kBlankCanvas)));
        return 1;
    }
    std::printf("canvas at (%d, %d) after %lld ms\n", canvas->x(), canvas->y(), static_cast<long long>(clock.elapsed()));
    for (const QString& found : checks.notes()) std::printf("%s\n", qPrintable(found));
    for (const QString& failure : checks.failures()) std::fprintf(stderr, "FAIL %s\n", qPrintable(failure));
    return checks.passed() ? 0 : 1;
}
