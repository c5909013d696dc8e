// A run of the editor in a home of its own: choosing a file in the open
// dialog must leave nothing behind for the next run, and must take nothing
// from what an earlier run of any program left in the toolkit's settings.

#include "ui/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Set by main before the toolkit starts: HOME and XDG_CONFIG_HOME, both
// empty folders apart from the usual temporary folder.
QString homeDir;
QString configDir;

// Everything under a folder, folders included, as paths relative to it.
QStringList entriesUnder(const QString& dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(dir).relativeFilePath(it.next());
    found.sort();
    return found;
}

// A ROM image in a folder of its own, outside HOME.
class Rom {
public:
    Rom()
    {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1024, '\0')) != 1024)
            throw std::runtime_error("cannot create the test ROM");
    }
    QString path() const { return dir_.filePath(QStringLiteral("game.gbc")); }

private:
    QTemporaryDir dir_;
};

struct DialogSeen {
    QStringList history;
    QString directory;
};

// Answers the open dialog as a user would: types the name and accepts, or
// cancels when the name is empty. The answer is repeated on every tick until
// the dialog's own loop has ended; what the dialog showed is recorded once.
DialogSeen answerOpenDialog(frmMain& window, const QString& file)
{
    std::optional<DialogSeen> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&seen, file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (!seen) seen = DialogSeen{dialog->history(), dialog->directory().absolutePath()};
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return;
        name->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll.start();
    window.mnuFileLoad->trigger();
    EXPECT_TRUE(seen.has_value()) << "no open dialog appeared";
    return seen.value_or(DialogSeen{});
}

TEST(NoSavedState, ChoosingAFileAndQuittingLeavesNoFile)
{
    Rom rom;
    {
        auto window = std::make_unique<frmMain>();
        window->show();
        answerOpenDialog(*window, QString());
        answerOpenDialog(*window, rom.path());
        ASSERT_EQ(window->dlgMain.fileName(), rom.path());
        window->mnuFileQuit->trigger();
        QApplication::processEvents();
    }
    QApplication::processEvents();
    EXPECT_EQ(entriesUnder(homeDir), QStringList());
    EXPECT_EQ(entriesUnder(configDir), QStringList());
}

TEST(NoSavedState, SettingsLeftInTheConfigFolderAreNotRead)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString url = QStringLiteral("file://") + elsewhere.path();
    const QByteArray seeded = QStringLiteral("[FileDialog]\nhistory=%1\nlastVisited=%1\nsidebarWidth=90\n").arg(url).toUtf8();
    const QString seededPath = configDir + QStringLiteral("/QtProject.conf");
    {
        QFile file(seededPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(seeded), seeded.size());
    }

    Rom rom;
    DialogSeen seen;
    {
        auto window = std::make_unique<frmMain>();
        window->show();
        seen = answerOpenDialog(*window, rom.path());
        ASSERT_EQ(window->dlgMain.fileName(), rom.path());
    }
    EXPECT_FALSE(seen.history.contains(elsewhere.path())) << seen.history.join(QLatin1Char(' ')).toStdString();
    EXPECT_NE(seen.directory, elsewhere.path());

    QFile file(seededPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), seeded) << "the settings file was rewritten";
    file.close();
    EXPECT_EQ(entriesUnder(configDir), QStringList{QStringLiteral("QtProject.conf")});
    QFile::remove(seededPath);
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    if (!root.isValid()) return 1;
    homeDir = root.filePath(QStringLiteral("home"));
    configDir = root.filePath(QStringLiteral("config"));
    QDir().mkpath(homeDir);
    QDir().mkpath(configDir);
    qputenv("HOME", QFile::encodeName(homeDir));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir));
    // The caches and data of the toolkit and of its libraries go to HOME.
    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) qunsetenv(name);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
