// Load and Save beside the tool: both take the advisory lock that the tool
// holds from its read of the ROM to the rename of its new one, wait for it
// while the window shows that it waits, and tell the truth when the wait
// runs out.
#include "tests/support/window/WindowTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kHeroWalking = 786432;  // entry 0

// Another process that takes the ROM's lock, as a run of the tool does, and
// holds it for a while; then it may rename a new file over the ROM before it
// lets go, as import-all does.
class OtherProcess {
public:
    OtherProcess(const QString& rom, std::chrono::milliseconds holdFor, const QString& renameOverIt = {})
    {
        const QByteArray romName = QFile::encodeName(rom);
        const QByteArray newName = QFile::encodeName(renameOverIt);
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("no pipe");
        const timespec hold{time_t(holdFor.count() / 1000), long(holdFor.count() % 1000) * 1000000L};
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe in the child of a threaded process.
            const int fd = ::open(romName.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            if (::write(ready[1], "L", 1) != 1) ::_exit(1);
            ::nanosleep(&hold, nullptr);
            if (!newName.isEmpty() && ::rename(newName.constData(), romName.constData()) != 0) ::_exit(1);
            ::_exit(0);
        }
        ::close(ready[1]);
        char seen = 0;
        const bool locked = pid_ > 0 && ::read(ready[0], &seen, 1) == 1;
        ::close(ready[0]);
        if (!locked) throw std::runtime_error("the other process never took the lock");
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    ~OtherProcess() { end(); }

    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void end()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

bool lockedByAnother(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

struct Session {
    TempRom rom;
    std::unique_ptr<frmMain> window = makeWindow();

    Session()
    {
        window->dlgMain.setFileName(rom.path());
        window->cboSprite->setCurrentIndex(0);
        QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
        window->core.Sprite.setPixel(5, 6, 3);
        window->core.Sprite.setPixel(6, 6, 1);
    }
    modCore::SpriteFrame savedFrame() const
    {
        const auto bytes = rom.bytes();
        std::array<std::uint8_t, 64> frame{};
        std::copy_n(bytes.begin() + kHeroWalking, 64, frame.begin());
        return modCore::SpriteFrame::fromBytes(frame);
    }
};

// What the window shows while it waits, looked at from within the wait.
struct SeenWhileWaiting {
    bool looked = false;
    bool waiting = false;
    bool waitCursor = false;
    QString caption;
    std::vector<std::uint8_t> file;
};

TEST(RomLockWait, ASaveWhileTheToolHoldsTheLockWaitsShowingItAndLandsOnceItIsFree)
{
    Session s;
    const auto before = s.rom.bytes();
    const modCore::SpriteFrame edited = s.window->core.Sprite;
    OtherProcess other(s.rom.path(), 600ms);
    ASSERT_TRUE(lockedByAnother(s.rom.path()));

    SeenWhileWaiting seen;
    QTimer::singleShot(150, s.window.get(), [&] {
        seen.looked = true;
        seen.waiting = s.window->waitingForRomLock();
        seen.waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        seen.caption = s.window->windowTitle();
        seen.file = s.rom.bytes();
    });
    const auto messages = collectMessages([&] { QTest::mouseClick(s.window->cmdSave, Qt::LeftButton); });

    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(seen.looked) << "the window did not keep handling its events while it waited";
    EXPECT_TRUE(seen.waiting);
    EXPECT_TRUE(seen.waitCursor);
    EXPECT_EQ(seen.caption, QStringLiteral("Brimvale Sprite Editor (waiting for \"game.gbc\" to be free)"));
    EXPECT_EQ(seen.file, before) << "written before the lock was free";
    EXPECT_EQ(s.savedFrame(), edited);
    EXPECT_FALSE(s.window->waitingForRomLock());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(s.window->windowTitle(), QStringLiteral("Brimvale Sprite Editor"));
}

// What import-all does: it reads the ROM under the lock, writes a new one
// beside it and renames that over it before it lets go. The save lands in
// the new file, the one the name leads to, not in the old one that is gone.
TEST(RomLockWait, ASaveWaitedForTheToolLandsInTheFileThatReplacedTheRom)
{
    Session s;
    std::vector<std::uint8_t> replaced = s.rom.bytes();
    for (std::size_t i = 0; i < 64; ++i) replaced[std::size_t(kHeroWalking) + 64 + i] = std::uint8_t(0xA0 + i);
    const QString newRom = s.rom.dir() + QStringLiteral("/new.gbc");
    {
        QFile file(newRom);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(replaced.data()), qint64(replaced.size()));
    }
    const modCore::SpriteFrame edited = s.window->core.Sprite;
    OtherProcess other(s.rom.path(), 400ms, newRom);

    const auto messages = collectMessages([&] { QTest::mouseClick(s.window->cmdSave, Qt::LeftButton); });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.savedFrame(), edited);
    auto after = s.rom.bytes();
    std::copy_n(replaced.begin() + kHeroWalking, 64, after.begin() + kHeroWalking);
    EXPECT_EQ(after, replaced) << "the tool's new ROM lost bytes";
}

TEST(RomLockWait, WhenTheWaitRunsOutNothingIsWrittenAndTheFrameStaysToBeSavedAgain)
{
    Session s;
    s.window->romLockWait = 300ms;
    const auto before = s.rom.bytes();
    const modCore::SpriteFrame edited = s.window->core.Sprite;
    {
        OtherProcess other(s.rom.path(), 30s);
        const auto start = std::chrono::steady_clock::now();
        const auto messages = collectMessages([&] { QTest::mouseClick(s.window->cmdSave, Qt::LeftButton); });
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        ASSERT_TRUE(other.running());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(messages[0].text,
                  QStringLiteral("Frame 0 of \"0-Hero Walking\" could not be saved.\n\n\"%1\" is being written by another "
                                 "program, which holds its lock (the tool's import, import-all and fix-checksum do "
                                 "while they write it); the editor waited 300 ms for it to be free, then gave up.\n\n"
                                 "Nothing was written. The file was not changed. The edited frame is still in memory: "
                                 "save it again once the problem is solved.")
                      .arg(s.rom.path()));
        EXPECT_EQ(s.rom.bytes(), before);
        EXPECT_EQ(s.window->core.Sprite, edited);
        EXPECT_EQ(s.window->lblSpritePos->text(), QStringLiteral("0/5"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(s.window->windowTitle(), QStringLiteral("Brimvale Sprite Editor"));
    }
    // Once the other process has gone, the same frame is saved.
    const auto messages = collectMessages([&] { QTest::mouseClick(s.window->cmdSave, Qt::LeftButton); });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.savedFrame(), edited);
}

TEST(RomLockWait, ALoadWaitsForTheToolAndReadsWhatItLeft)
{
    Session s;
    s.window->core.Sprite = {};
    std::vector<std::uint8_t> written = s.rom.bytes();
    for (std::size_t i = 0; i < 64; ++i) written[std::size_t(kHeroWalking) + i] = std::uint8_t(0x5A ^ i);
    const QString newRom = s.rom.dir() + QStringLiteral("/new.gbc");
    {
        QFile file(newRom);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(written.data()), qint64(written.size()));
    }
    OtherProcess other(s.rom.path(), 400ms, newRom);
    const auto messages = collectMessages([&] { QTest::mouseClick(s.window->cmdLoad, Qt::LeftButton); });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.window->core.Sprite, s.savedFrame());
    EXPECT_EQ(s.savedFrame().byte(0), 0x5A);
}

// A close asked for while the window waits (the close box is no input the
// wait holds back) comes once the save is done, not in the middle of it.
TEST(RomLockWait, ACloseDuringTheWaitWaitsForTheSave)
{
    Session s;
    s.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window.get()));
    const modCore::SpriteFrame edited = s.window->core.Sprite;
    OtherProcess other(s.rom.path(), 500ms);
    bool shownAfterClose = false;
    QTimer::singleShot(150, s.window.get(), [&] {
        s.window->close();
        shownAfterClose = s.window->isVisible();
    });
    const auto messages = collectMessages([&] { QTest::mouseClick(s.window->cmdSave, Qt::LeftButton); });
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(s.savedFrame(), edited);
    for (int waited = 0; s.window->isVisible() && waited < 2000; waited += 10) QTest::qWait(10);
    EXPECT_FALSE(s.window->isVisible()) << "the close asked for during the wait was lost";
}

}  // namespace
