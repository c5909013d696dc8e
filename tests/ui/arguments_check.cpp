// Starts the real editor on the X display this program runs on, once without
// arguments and once with each of a list of arguments, the toolkit's own
// among them, and checks that every run shows the same window, pixel for
// pixel. The toolkit's environment variables still apply: QT_SCALE_FACTOR=2
// shows the window twice as large.
//
//   arguments_check EDITOR

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kTimeoutMs = 20000;
// Also the time for which two looks must agree before a window counts as settled.
constexpr int kPollMs = 100;

// Window 0 stands for the whole screen. One fixed pixel format lets shots be compared with each
// other by their pixels alone.
QImage grabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

// The part of the screen that differs from the empty screen.
QRect changedArea(const QImage& shot, const QImage& empty)
{
    // Starts null and stays so when the images match, which callers test with isEmpty. Both images
    // must have the same size, since the loops run over shot and read empty at the same places.
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Uniting rectangles gives the bounding box: differences at (3, 5) and (10, 7) alone
            // give 8 x 3 at (3, 5), unchanged pixels between them included.
            if (shot.pixel(x, y) != empty.pixel(x, y)) area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

QString describe(const QStringList& arguments, const QString& environment)
{
    QString text = arguments.isEmpty() ? QStringLiteral("no arguments") : QStringLiteral("arguments \"%1\"").arg(arguments.join(QLatin1Char(' ')));
    if (!environment.isEmpty()) text += QStringLiteral(" and ") + environment;
    return text;
}

// Runs the editor until its window has been painted and stays the same over
// two looks, and gives the screen then; nothing when no window appeared.
std::optional<QImage> windowShot(const QString& editor, const QImage& empty, const QStringList& arguments,
                                 const QString& environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first equals sign only, so a value may hold further ones: QT_SCALE_FACTOR=2
    // sets QT_SCALE_FACTOR to 2 on top of the inherited variables.
    if (!environment.isEmpty()) env.insert(environment.section(QLatin1Char('='), 0, 0), environment.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    // The editor's own messages appear among this program's output.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(editor, arguments);
    if (!process.waitForStarted(5000)) return std::nullopt;

    std::optional<QImage> shot;
    QImage previous;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kTimeoutMs && process.state() == QProcess::Running) {
        QThread::msleep(kPollMs);
        const QImage now = grabScreen();
        // Without the first test the still empty screen would pass as a settled window. On the
        // first look previous is a null image, so a shot needs at least two looks.
        if (now != empty && now == previous) {
            shot = now;
            break;
        }
        previous = now;
    }
    // Asks the editor to close, and kills it only after five seconds, so that its window does not
    // stay on the screen into the next run.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // The next run starts on the empty screen again.
    clock.restart();
    while (clock.elapsed() < kTimeoutMs && grabScreen() != empty) QThread::msleep(kPollMs);
    // Still without a value when no two looks in a row agreed in time.
    return shot;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Comes before the count of arguments because it takes the toolkit's own options out of argc
    // and argv, and before any use of the screen, which needs it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EDITOR\n", argv[0]);
        // Status 2 means a wrong call; a missing screen or a failed check gives 1.
        return 2;
    }
    if (!QGuiApplication::primaryScreen()) {
        std::fprintf(stderr, "no screen on platform %s\n", qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    const QString editor = QString::fromLocal8Bit(argv[1]);
    // The reference for every run, so it must be taken before the first editor starts.
    const QImage empty = grabScreen();
    int failures = 0;

    const std::optional<QImage> plain = windowShot(editor, empty, {});
    // Every later check compares with this run, so there is nothing to go on with when it fails.
    if (!plain) {
        std::fprintf(stderr, "FAIL with no arguments the editor showed no window\n");
        return 1;
    }
    const QRect plainArea = changedArea(*plain, empty);
    std::printf("with no arguments the window covers %d x %d at (%d, %d)\n", plainArea.width(), plainArea.height(),
                plainArea.x(), plainArea.y());

    // One inner list is one run. Were the editor to heed them, -reverse would mirror the layout,
    // -qwindowgeometry would change the size, and the offscreen platform would leave no window on
    // this display.
    const QList<QStringList> argumentLists = {
        {QStringLiteral("-reverse")},
        {QStringLiteral("--no-such-option")},
        {QStringLiteral("game.gbc")},
        {QStringLiteral("-style"), QStringLiteral("Windows")},
        {QStringLiteral("-qwindowgeometry"), QStringLiteral("200x100+0+0")},
        {QStringLiteral("-platform"), QStringLiteral("offscreen")},
    };
    for (const QStringList& arguments : argumentLists) {
        const std::optional<QImage> shot = windowShot(editor, empty, arguments);
        if (!shot) {
            std::fprintf(stderr, "FAIL with %s the editor showed no window\n", qPrintable(describe(arguments, {})));
            // Counts the failure and goes on, so one call reports on all the lists.
            ++failures;
            continue;
        }
        const QRect area = changedArea(*shot, empty);
        // Compared with the plain run, not the empty screen: a window of the same place and size
        // but with other contents must fail too.
        const QRect differs = changedArea(*shot, *plain);
        if (!differs.isEmpty()) {
            std::fprintf(stderr, "FAIL with %s the window covers %d x %d at (%d, %d) and differs from the plain run in %d x %d at (%d, %d)\n",
                         qPrintable(describe(arguments, {})), area.width(), area.height(), area.x(), area.y(),
                         differs.width(), differs.height(), differs.x(), differs.y());
            ++failures;
        } else {
            std::printf("with %s the window is the same\n", qPrintable(describe(arguments, {})));
        }
    }

    const QString scale = QStringLiteral("QT_SCALE_FACTOR=2");
    const std::optional<QImage> scaled = windowShot(editor, empty, {}, scale);
    // No window counts as an empty rectangle, 0 x 0, which the size check below then reports.
    const QRect scaledArea = scaled ? changedArea(*scaled, empty) : QRect();
    // Allows two pixels either way: a plain width of 449 accepts 896 to 900.
    if (std::abs(scaledArea.width() - 2 * plainArea.width()) > 2 || std::abs(scaledArea.height() - 2 * plainArea.height()) > 2) {
        std::fprintf(stderr, "FAIL with %s the window covers %d x %d, not twice %d x %d\n", qPrintable(describe({}, scale)),
                     scaledArea.width(), scaledArea.height(), plainArea.width(), plainArea.height());
        ++failures;
    } else {
        std::printf("with %s the window covers %d x %d\n", qPrintable(describe({}, scale)), scaledArea.width(), scaledArea.height());
    }
    return failures == 0 ? 0 : 1;
}
