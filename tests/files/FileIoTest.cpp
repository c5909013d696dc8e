// The one reading of open's errors that every result type turns into its own
// fault, and what a path names as the layer tells it.

#include "files/FileIo.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace files {
namespace {

TEST(OpenFailure, EachErrnoHasItsKind)
{
    // ENOTDIR counts as not found because a part of the path before its end is no folder, so
    // nothing can exist there. Codes without a kind of their own, including 0, fall into Other and
    // are not taken for a missing file.
    const struct {
        int error;
        OpenFailure failure;
    } cases[] = {
        {ENOENT, OpenFailure::NotFound},         {ENOTDIR, OpenFailure::NotFound},
        {EACCES, OpenFailure::AccessDenied},     {EPERM, OpenFailure::AccessDenied},
        {EROFS, OpenFailure::AccessDenied},      {EISDIR, OpenFailure::NotRegularFile},
        {EIO, OpenFailure::Other},               {EMFILE, OpenFailure::Other},
        {ENAMETOOLONG, OpenFailure::Other},      {0, OpenFailure::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(openFailure(c.error), c.failure) << errorText(c.error);
    }
}

TEST(FileStatus, LookAtFollowsALinkAndLookAtEntryNamesIt)
{
    const testsupport::TempDir dir;
    const std::string file = dir.file("rom.gbc");
    testsupport::writeFile(file, testsupport::patternBytes(300, 1));
    const std::string link = dir.file("link");
    std::filesystem::create_symlink(file, link);
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // The two looks differ only for the link, which is a regular file when followed and a link as
    // an entry. For the other paths both must agree.
    const struct {
        std::string path;
        FileKind followed;
        FileKind entry;
    } cases[] = {
        {file, FileKind::Regular, FileKind::Regular},
        {link, FileKind::Regular, FileKind::Link},
        {dir.path().string(), FileKind::Folder, FileKind::Folder},
        {fifo, FileKind::Fifo, FileKind::Fifo},
        {"/dev/null", FileKind::CharacterDevice, FileKind::CharacterDevice},
    };
    for (const auto& c : cases) {
        FileStatus followed;
        FileStatus entry;
        ASSERT_EQ(lookAt(c.path, followed), 0) << c.path;
        ASSERT_EQ(lookAtEntry(c.path, entry), 0) << c.path;
        EXPECT_EQ(followed.kind, c.followed) << c.path;
        EXPECT_EQ(entry.kind, c.entry) << c.path;
    }

    FileStatus status;
    ASSERT_EQ(lookAt(link, status), 0);
    // 300 is the size of the file that the link leads to, not that of the link itself.
    EXPECT_EQ(status.size, 300);
    EXPECT_TRUE(sameFile(file, link));
    EXPECT_FALSE(sameFile(file, fifo));
    EXPECT_FALSE(sameFile(file, dir.file("missing")));
    // lookAt returns an errno value or 0, so its result can go straight into openFailure.
    EXPECT_EQ(openFailure(lookAt(dir.file("missing"), status)), OpenFailure::NotFound);

    // A FIFO with no writer opens at once, and the open file says what it is.
    Descriptor opened;
    // An ordinary open of a FIFO for reading blocks until a writer comes. There is none here, so
    // an opening that waited would hang the test.
    ASSERT_EQ(openExisting(fifo, OpenFor::Reading, opened), 0);
    ASSERT_EQ(statusOf(opened.get(), status), 0);
    EXPECT_EQ(status.kind, FileKind::Fifo);
}

TEST(Folders, MakingAndRemovingSayWhatStoodInTheWay)
{
    const testsupport::TempDir dir;
    const std::string folder = dir.file("images");
    ASSERT_EQ(makeFolder(folder), 0);
    EXPECT_TRUE(alreadyExists(makeFolder(folder)));
    testsupport::writeFile(folder + "/a.png", {1});
    // The code is kept because the check judges it and the failure message prints it. The folder
    // is still there afterwards and can be removed once its file is gone.
    const int full = removeFolder(folder);
    EXPECT_TRUE(folderNotEmpty(full)) << errorText(full);
    std::filesystem::remove(folder + "/a.png");
    EXPECT_EQ(removeFolder(folder), 0);
    FileStatus status;
    EXPECT_EQ(openFailure(lookAt(folder, status)), OpenFailure::NotFound);
    // Here the parent is missing, which is a failure too, but it must not be mistaken for a folder
    // that already exists.
    EXPECT_FALSE(alreadyExists(makeFolder(dir.file("missing/inner"))));
}

}  // namespace
}  // namespace files
