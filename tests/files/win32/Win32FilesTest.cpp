// The file layer on Windows, where its faults come from other causes than on
// Linux: a file another process holds open, the read-only attribute, locks
// that bar bytes, names that only UTF-16 can spell, pipes, devices and
// reparse points. The program is its own helper process: run with --hold
// FILE it keeps FILE open without sharing it for deletion until its standard
// input closes; with --echo it writes back its arguments as it read them.

#include "files/FileIo.h"
#include "files/FolderLock.h"
#include "files/ProgramStart.h"
#include "files/WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <io.h>
#include <sddl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace files {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes UTF-8. The text goes through char8_t because a path built from that type is read as UTF-8,
// while one built from plain char on Windows is read in the active code page and would garble
// these names.
std::wstring wide(const std::string& text)
{
    const std::u8string u8(text.begin(), text.end());
    return std::filesystem::path(u8).wstring();
}

// A fresh folder whose name is not ASCII, removed with what it holds.
class Folder {
public:
    Folder()
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        // The process id keeps two runs at the same time apart, and the counter keeps the folders
        // of one run apart.
        path_ = textOf(base / pathOf("brimvale-Ünïcødé-写真-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                     std::to_string(counter_++)));
        std::filesystem::create_directory(pathOf(path_));
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        // Windows won't delete a file that has the read-only attribute, so it is cleared first;
        // otherwise a file such as kept.gbc would stay behind with its folder. The iterator
        // doesn't descend, so this reaches the folder's direct entries.
        for (const auto& entry : std::filesystem::directory_iterator(pathOf(path_))) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        // With an error_code, remove_all reports a failed removal here instead of throwing, since
        // an exception that leaves a destructor ends the program.
        std::error_code ignored;
        std::filesystem::remove_all(pathOf(path_), ignored);
    }
    const std::string& path() const { return path_; }
    // Joins with a backslash. Tests that want a second spelling of the same path join path() with
    // a forward slash instead.
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

    // The names in the folder as the system spells them.
    std::vector<std::wstring> names() const
    {
        std::vector<std::wstring> found;
        for (const auto& entry : std::filesystem::directory_iterator(pathOf(path_))) {
            found.push_back(entry.path().filename().wstring());
        }
        // The order of a directory iteration is unspecified, so sorting is what lets a test
        // compare the result with a fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    // Not atomic: folders are made in the thread that runs the tests, not in the helper thread one
    // of them starts.
    static inline int counter_ = 0;
    std::string path_;
};

// Test files are made by replaceFile itself, so a fault there shows up in nearly every test.
// ASSERT_TRUE returns from this function alone; the calling test goes on after the failure is
// recorded.
void write(const std::string& path, const Bytes& bytes)
{
    ASSERT_TRUE(replaceFile(path, bytes, AtLink::Refuse)) << path;
}

// Reads at most 1 MiB through readWholeFile, with a callback that accepts whatever it is asked.
// The check is an EXPECT because an ASSERT can't be used in a function that returns a value; after
// a failure the caller gets whatever bytes had been filled in.
Bytes read(const std::string& path)
{
    // The qualified name picks the Bytes declared directly in namespace files, while plain Bytes
    // here means the vector alias of this unnamed namespace. Hence the copy on return.
    files::Bytes bytes;
    const FileResult result = readWholeFile(path, 1 << 20, bytes, [](auto) { return true; });
    EXPECT_TRUE(result) << describe(result);
    return Bytes(bytes.begin(), bytes.end());
}

// An argument as a command line quotes it: inside double quotes, a quote
// and the backslashes before it escaped.
std::wstring quoted(const std::wstring& argument)
{
    std::wstring line = L"\"";
    // The length of the run of backslashes just before the current character. They have already
    // been copied once, so only the extra ones are added later.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
        } else if (c == L'"') {
            // The run is doubled and one more backslash escapes the quote. For a"b the run is 0,
            // so one is added: a\"b. With one backslash before the quote, two are added, making
            // three, which are read back as one backslash and a quote.
            line.append(backslashes + 1, L'\\');
            backslashes = 0;
        } else {
            // Backslashes that no quote follows stand for themselves, so C:\rom.gbc goes through
            // unchanged.
            backslashes = 0;
        }
        line += c;
    }
    line.append(backslashes, L'\\');
    return line + L"\"";
}

// This program run again as a helper, its standard input and output piped.
class Helper {
public:
    explicit Helper(const std::vector<std::string>& arguments)
    {
        // Both pipes are made inheritable at both ends, then this process's own ends are taken out
        // of inheritance. If the child inherited the write end of its own input, that copy would
        // keep the pipe open and the child would never see its input end.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE childInput = nullptr;
        HANDLE childOutput = nullptr;
        ::CreatePipe(&childInput, &input_, &inherited, 0);
        ::CreatePipe(&output_, &childOutput, &inherited, 0);
        ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        // With no application name given, CreateProcessW takes the program from the first word of
        // the line, so the path is quoted in case it holds spaces.
        std::wstring line = L"\"" + std::wstring(self) + L"\"";
        for (const std::string& argument : arguments) {
            line += L" " + quoted(wide(argument));
        }
        STARTUPINFOW start{};
        start.cb = sizeof start;
        // Without this flag the three handles below are ignored. Errors go to this process's own
        // error output, so a helper's complaints show up in the test log.
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = childInput;
        start.hStdOutput = childOutput;
        start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        // CreateProcessW may write into the command line, hence the mutable data(). The child's
        // pipe ends are closed here afterwards whether or not it started: while this process kept
        // a write end of the output pipe, line() could not see the helper's end.
        started_ = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                                    &process_) != 0;
        ::CloseHandle(childInput);
        ::CloseHandle(childOutput);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper()
    {
        // The input is closed and the helper waited for before its output pipe goes, so a helper
        // that ends in time doesn't lose its reader while still writing.
        finish();
        ::CloseHandle(output_);
        if (started_) {
            ::CloseHandle(process_.hProcess);
            ::CloseHandle(process_.hThread);
        }
    }

    bool started() const { return started_; }

    // What the helper wrote, up to its first line end or its end.
    std::string line()
    {
        std::string text;
        char c = 0;
        DWORD got = 0;
        // One byte at a time, so nothing beyond the line end is taken and the next call starts at
        // the next line. The read blocks until the helper writes, and fails once the helper has
        // closed its end. Only the '\n' is dropped; a carriage return would stay in the text.
        while (::ReadFile(output_, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
            text += c;
        }
        return text;
    }

    // Closes the helper's input, so that it ends, and waits for it.
    void finish()
    {
        if (input_ != nullptr) {
            ::CloseHandle(input_);
            // Lets finish() be called by a test and again by the destructor without closing the
            // handle twice.
            input_ = nullptr;
        }
        // Waits ten seconds at most, so a stuck helper can't hang the test run; it isn't killed. A
        // second wait on a process that has ended returns at once.
        if (started_) {
            ::WaitForSingleObject(process_.hProcess, 10000);
        }
    }

private:
    // The write end of the helper's input and the read end of its output. The handles in process_
    // are valid only if started_ is true.
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

TEST(Win32Files, NamesThatOnlyUtf16CanSpellAreMadeReadAndListedAsGiven)
{
    const Folder folder;
    const std::string rom = folder.file("ромы-ゲーム.gbc");
    // Bytes that a text-mode stream would change on Windows: 0x0A would be written as 0x0D 0x0A,
    // and 0x1A would end the reading early.
    const Bytes bytes = {0x00, 0x0A, 0x0D, 0x1A, 0xFF, 0x0A};
    write(rom, bytes);
    EXPECT_EQ(read(rom), bytes);
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"ромы-ゲーム.gbc"});

    FileStatus status;
    ASSERT_EQ(lookAt(rom, status), 0);
    EXPECT_EQ(status.kind, FileKind::Regular);
    EXPECT_EQ(status.size, static_cast<std::int64_t>(bytes.size()));
    // The same file with a forward slash before its name, so the two are matched as files and not
    // as text.
    EXPECT_TRUE(sameFile(rom, folder.path() + "/ромы-ゲーム.gbc"));

    const std::string inner = folder.file("κατάλογος");
    ASSERT_EQ(makeFolder(inner), 0);
    EXPECT_TRUE(alreadyExists(makeFolder(inner)));
    ASSERT_EQ(lookAt(inner, status), 0);
    EXPECT_EQ(status.kind, FileKind::Folder);
    // Puts a file in the inner folder so that the removal below must be refused.
    write(inner + "/ö.png", {1});
    EXPECT_TRUE(folderNotEmpty(removeFolder(inner)));

    // A missing file is named in the message as it was given.
    files::Bytes none;
    const FileResult missing = readWholeFile(folder.file("nié.png"), 10, none, [](auto) { return true; });
    EXPECT_EQ(missing.fault, FileFault::NotFound);
    EXPECT_NE(describe(missing).find("nié.png"), std::string::npos) << describe(missing);
}

TEST(Win32Files, AReplacementOfAFileAnotherProcessHoldsIsRefusedAndLeavesIt)
{
    const Folder folder;
    const std::string rom = folder.file("held.gbc");
    write(rom, {1, 2, 3});
    Helper holder({"--hold", rom});
    ASSERT_TRUE(holder.started());
    // Waits until the helper has its handle open; without this the replacement could run first and
    // succeed.
    ASSERT_EQ(holder.line(), "held");

    const FileResult refused = replaceFile(rom, Bytes{9, 9, 9, 9}, AtLink::Refuse);
    // The fault is in the rename, the step that meets the helper's handle. The checks below prove
    // that the old bytes stand and that no second file is left in the folder.
    EXPECT_EQ(refused.fault, FileFault::RenameFailed);
    EXPECT_FALSE(refused.systemError.empty());
    const std::string said = describe(refused);
    EXPECT_NE(said.find("could not take its name (" + refused.systemError + "). \"" + rom + "\" was left as it was."),
              std::string::npos)
        << said;
    EXPECT_EQ(read(rom), (Bytes{1, 2, 3}));
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"held.gbc"}) << "the new file was not removed";

    // Returns once the helper has exited, which closes its handle, so the same replacement now
    // goes through.
    holder.finish();
    EXPECT_TRUE(replaceFile(rom, Bytes{9, 9, 9, 9}, AtLink::Refuse));
    EXPECT_EQ(read(rom), (Bytes{9, 9, 9, 9}));
}

TEST(Win32Files, AFileLockedByAnyNameIsStillReplacedAndRead)
{
    // A command holds the ROM's lock while it replaces the ROM.
    const Folder folder;
    const std::string rom = folder.file("rom.gbc");
    write(rom, {1, 2, 3, 4});
    Descriptor held;
    FileStatus locked;
    LockStep failedAt = LockStep::Open;
    ASSERT_EQ(openLock(rom, held, locked, failedAt), 0);
    EXPECT_EQ(locked.kind, FileKind::Regular);
    EXPECT_TRUE(sameFile(rom, rom));
    FileStatus named;
    ASSERT_EQ(lookAt(rom, named), 0);
    EXPECT_TRUE(sameFile(named, locked)) << "the status is the ROM's, not the lock file's";
    // A deadline of now makes this a single try: the lock is either free or reported as waited
    // out.
    ASSERT_EQ(lockBefore(held.get(), LockKind::Exclusive, std::chrono::steady_clock::now()), 0);

    EXPECT_EQ(read(rom), (Bytes{1, 2, 3, 4}));
    // Succeeds with the exclusive lock still held, so the lock must not rest on the ROM's own
    // bytes or bar its name from being taken over.
    EXPECT_TRUE(replaceFile(rom, Bytes{5, 6}, AtLink::WriteTarget));
    EXPECT_EQ(read(rom), (Bytes{5, 6}));

    // The same file named another way takes the same lock.
    Descriptor other;
    // Differs in both slash and letter case. The ROM has been replaced since the lock was taken,
    // and the lock still keeps this second opener out.
    ASSERT_EQ(openLock(folder.path() + "/ROM.GBC", other, locked, failedAt), 0);
    EXPECT_EQ(lockBefore(other.get(), LockKind::Exclusive, std::chrono::steady_clock::now()), kLockWaitedOut);
    // Closing the descriptor is what frees the lock; the other one then gets it at the first try.
    ASSERT_EQ(held.close(), 0);
    EXPECT_EQ(lockBefore(other.get(), LockKind::Exclusive, std::chrono::steady_clock::now()), 0);

    // Only a regular file has a lock file.
    Descriptor none;
    // A folder is not an error here: the call returns 0 and fills in the status but leaves the
    // descriptor closed, so a caller must look at the kind or at isOpen() before locking.
    ASSERT_EQ(openLock(folder.path(), none, locked, failedAt), 0);
    EXPECT_EQ(locked.kind, FileKind::Folder);
    EXPECT_FALSE(none.isOpen());
    EXPECT_EQ(openFailure(openLock(folder.file("gone.gbc"), none, locked, failedAt)), OpenFailure::NotFound);
    EXPECT_EQ(failedAt, LockStep::Open);
}

TEST(Win32Files, AReadOnlyFileIsNeitherReplacedNorOpenedForWriting)
{
    const Folder folder;
    const std::string rom = folder.file("kept.gbc");
    write(rom, {7, 7});
    ASSERT_TRUE(::SetFileAttributesW(wide(rom).c_str(), FILE_ATTRIBUTE_READONLY));

    const FileResult refused = replaceFile(rom, Bytes{1}, AtLink::WriteTarget);
    // Access denied, not a failed rename, and the folder listing below shows that no new file was
    // left beside the old one.
    EXPECT_EQ(refused.fault, FileFault::AccessDenied);
    EXPECT_EQ(describe(refused), "\"" + rom + "\" may not be written (" + errorText(ERROR_ACCESS_DENIED) +
                                     "), so it is not replaced; it was left as it is.");
    EXPECT_EQ(read(rom), (Bytes{7, 7}));
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"kept.gbc"});

    Descriptor opened;
    EXPECT_EQ(openFailure(openExisting(rom, OpenFor::ReadingAndWriting, opened)), OpenFailure::AccessDenied);
    // The attribute bars writing alone. The same Descriptor is used again after the failed open
    // above.
    EXPECT_EQ(openExisting(rom, OpenFor::Reading, opened), 0);
}

TEST(Win32Files, AFailedWriteIsToldInTheSystemsWords)
{
    const Folder folder;
    const std::string rom = folder.file("rom.gbc");
    write(rom, {1, 2, 3});
    Descriptor readOnly;
    ASSERT_EQ(openExisting(rom, OpenFor::Reading, readOnly), 0);

    // Starts at a value the call can't yield for one byte, so the 0 checked below must have been
    // set by writeFully.
    std::size_t done = 99;
    const int error = writeFully(readOnly.get(), 1, Bytes{9}, done);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(openFailure(error), OpenFailure::AccessDenied) << error;
    const FileResult failed = writeToStream(readOnly.get(), "the ROM's stream", Bytes{9});
    EXPECT_EQ(failed.fault, FileFault::WriteFailed);
    EXPECT_EQ(describe(failed), "the ROM's stream could not be written: " + errorText(ERROR_ACCESS_DENIED) + ".");
    EXPECT_EQ(read(rom), (Bytes{1, 2, 3}));

    // The system's sentence, without its own full stop and line end.
    for (const int code : {ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_SHARING_VIOLATION}) {
        const std::string text = errorText(code);
        // Must be an ASSERT and come first, since back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), '.') << text;
        EXPECT_EQ(text.find("Windows error"), std::string::npos) << text;
    }
}

TEST(Win32Files, APositionedReadPastTheEndSaysTheFileEnded)
{
    const Folder folder;
    const std::string rom = folder.file("rom.gbc");
    write(rom, {1, 2, 3, 4});
    Descriptor opened;
    ASSERT_EQ(openExisting(rom, OpenFor::Reading, opened), 0);
    // The file has 4 bytes. One byte at offset 3 ends exactly at the end and is read; four bytes
    // at offset 2 would need offsets 2 to 5 and find only two, which gives -1, as does a start at
    // or beyond the end. A length may be at most 4, the size of the buffer it is cut from.
    const struct {
        std::int64_t offset;
        std::size_t length;
        int result;
    } cases[] = {{0, 4, 0}, {3, 1, 0}, {2, 4, -1}, {4, 1, -1}, {1000, 1, -1}};
    for (const auto& c : cases) {
        std::array<std::uint8_t, 4> bytes{};
        EXPECT_EQ(readFully(opened.get(), c.offset, std::span(bytes).first(c.length)), c.result) << c.offset;
    }
}

TEST(Win32Files, LocksKeepOutOtherLocksAndNeverTheBytes)
{
    const Folder folder;
    const std::string rom = folder.file("rom.gbc");
    write(rom, {1, 2, 3, 4});
    Descriptor first;
    Descriptor second;
    ASSERT_EQ(openExisting(rom, OpenFor::ReadingAndWriting, first), 0);
    ASSERT_EQ(openExisting(rom, OpenFor::ReadingAndWriting, second), 0);
    // A function rather than a fixed time, so each lock gets its own 50 ms from the moment it is
    // asked for.
    const auto soon = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(50); };

    ASSERT_EQ(lockBefore(first.get(), LockKind::Exclusive, soon()), 0);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(lockBefore(second.get(), LockKind::Shared, soon()), kLockWaitedOut);
    // Shows that the call really waited. The bound is 40 ms, not the full 50, to leave room for
    // coarse timers.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(40));
    // The locked file's bytes are read and written through another handle.
    std::array<std::uint8_t, 4> seen{};
    EXPECT_EQ(readFully(second.get(), 0, seen), 0);
    EXPECT_EQ(seen, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    std::size_t done = 0;
    // Overwrites the last byte while the other handle holds the exclusive lock, turning 1 2 3 4
    // into the 1 2 3 8 read at the end.
    EXPECT_EQ(writeFully(second.get(), 3, Bytes{8}, done), 0);
    ASSERT_EQ(first.close(), 0);
    EXPECT_EQ(lockBefore(second.get(), LockKind::Exclusive, soon()), 0);

    Descriptor third;
    ASSERT_EQ(openExisting(rom, OpenFor::Reading, third), 0);
    // The exclusive lock taken above must go first, or the shared lock below would wait out its
    // time.
    ASSERT_EQ(second.close(), 0);
    ASSERT_EQ(lockBefore(third.get(), LockKind::Shared, soon()), 0);
    Descriptor fourth;
    ASSERT_EQ(openExisting(rom, OpenFor::Reading, fourth), 0);
    EXPECT_EQ(lockBefore(fourth.get(), LockKind::Shared, soon()), 0) << "shared locks go together";
    EXPECT_EQ(read(rom), (Bytes{1, 2, 3, 8}));
}

TEST(Win32Files, AFolderLockedForWritingKeepsOutEveryOtherRunByAnyName)
{
    const Folder folder;
    const std::string images = folder.file("images");
    ASSERT_EQ(makeFolder(images), 0);
    FolderLock writer;
    // lockFolder returns a message, and an empty one means the lock was taken.
    ASSERT_EQ(lockFolder(images, FolderUse::Writing, writer), "");
    FolderLock reader;
    // The message names the folder as this caller spelled it, with the forward slash, although the
    // writer locked it under a backslash.
    EXPECT_EQ(lockFolder(folder.path() + "/images", FolderUse::Reading, reader, std::chrono::milliseconds(50)),
              "\"" + folder.path() + "/images\" is being written by another run of this tool; this one waited 50 ms "
              "for its lock, then gave up.");
    EXPECT_FALSE(reader.held());

    const std::string rom = folder.file("rom.gbc");
    write(rom, {1});
    // The same FolderLock is used again after the refusal, which left it holding nothing.
    EXPECT_EQ(lockFolder(rom, FolderUse::Reading, reader), "\"" + rom + "\" is not a folder.");
}

TEST(Win32Files, AFolderReplacedWhileARunWaitedIsRefused)
{
    const Folder folder;
    const std::string images = folder.file("images");
    ASSERT_EQ(makeFolder(images), 0);
    // On the heap so that the other thread can let the lock go at a chosen moment by resetting the
    // pointer.
    auto writer = std::make_unique<FolderLock>();
    ASSERT_EQ(lockFolder(images, FolderUse::Writing, *writer), "");
    // The run that holds the lock moves the folder away, puts a new one in
    // its place and lets go, while this one waits.
    std::thread other([&] {
        // Gives the main thread time to open the old folder's lock and begin waiting. The expected
        // message depends on that wait having begun before the folder is moved.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::MoveFileW(wide(images).c_str(), wide(folder.file("old")).c_str());
        // The new folder must be in place before the lock is let go, so that the waiting run, once
        // it wakes, finds a different folder under the name.
        makeFolder(images);
        writer.reset();
    });
    FolderLock reader;
    const std::string said = lockFolder(images, FolderUse::Reading, reader, std::chrono::milliseconds(5000));
    // Joined before any check, because the thread uses this test's locals and destroying a
    // joinable thread ends the program.
    other.join();
    EXPECT_EQ(said, "\"" + images + "\" was replaced by another folder while this run waited for its lock.");
    EXPECT_FALSE(reader.held());
    // A fresh attempt opens the new folder's own lock, which nobody holds.
    EXPECT_EQ(lockFolder(images, FolderUse::Reading, reader), "");
}

TEST(Win32Files, AStreamIsReadToItsEndWhenItsWriterCloses)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const Bytes sent = {'P', 0x0A, 0x0D, 0x0A, 0x1A, 0x00, 0xFF};
    DWORD written = 0;
    // Written before anyone reads, so the few bytes must fit the pipe's buffer. Closing the write
    // end afterwards marks the end of the stream; bytes already in the pipe can still be read.
    ASSERT_TRUE(::WriteFile(writeEnd, sent.data(), static_cast<DWORD>(sent.size()), &written, nullptr));
    ::CloseHandle(writeEnd);
    // The descriptor takes over the handle, so readEnd isn't closed on its own; the Descriptor
    // below closes both.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(readEnd), 0);
    ASSERT_GE(fd, 0);
    Descriptor owned(fd);
    files::Bytes bytes;
    const FileResult result = readWholeStream(fd, "standard input", 100, bytes, [](auto) { return true; });
    EXPECT_TRUE(result) << describe(result);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), sent);
}

TEST(Win32Files, AReplacedFileKeepsItsAttributesAndItsAccessList)
{
    const Folder folder;
    const std::string rom = folder.file("rom.gbc");
    write(rom, {1});
    const std::wstring name = wide(rom);
    ASSERT_TRUE(::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(replaceFile(rom, Bytes{2, 2}, AtLink::WriteTarget));
    EXPECT_EQ(read(rom), (Bytes{2, 2}));
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    // Only the hidden bit is checked, since Windows sets the archive bit on new files by itself
    // and finding it would prove nothing.
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << std::hex << attributes;

    // A private file: an access list of its own, taking nothing from the
    // folder, that lets its owner alone in.
    PSECURITY_DESCRIPTOR given = nullptr;
    // In this notation D:P is an access list protected from inheritance, and its one entry allows
    // (A) full file access (FA) to the owner rights identity (OW).
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &given,
                                                                        nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    ::GetSecurityDescriptorDacl(given, &present, &list, &defaulted);
    // The list points into the descriptor, so that is freed only after this call. The protected
    // flag cuts off what the folder would hand down; owner, group and audit list are null and stay
    // as they are.
    const DWORD set = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(name.c_str()), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                              nullptr, list, nullptr);
    ::LocalFree(given);
    ASSERT_EQ(set, static_cast<DWORD>(ERROR_SUCCESS));
    // Gives the file's access list as text, so that the lists before and after a replacement can
    // be compared whole. A failure gives a marker text instead.
    const auto accessText = [&name] {
        PSECURITY_DESCRIPTOR held = nullptr;
        PACL access = nullptr;
        if (::GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &access,
                                    nullptr, &held) != ERROR_SUCCESS) {
            return std::wstring(L"(unreadable)");
        }
        wchar_t* text = nullptr;
        ::ConvertSecurityDescriptorToStringSecurityDescriptorW(held, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                               nullptr);
        std::wstring kept = text != nullptr ? text : L"(none)";
        ::LocalFree(text);
        ::LocalFree(held);
        return kept;
    };
    const std::wstring before = accessText();
    // WD is Everyone. An entry for it means the system did not keep the list just set, so
    // comparing would show nothing.
    if (before.find(L";WD)") != std::wstring::npos) {
        GTEST_SKIP() << "this system keeps no access list of a file's own (wine makes them from Unix modes)";
    }
    EXPECT_TRUE(replaceFile(rom, Bytes{3}, AtLink::WriteTarget));
    EXPECT_EQ(accessText(), before) << "the new file is not as private as the old one";
}

TEST(Win32Files, APipeADeviceAFolderAndAReparsePointAreRefusedAsOnLinux)
{
    const Folder folder;
    const std::wstring pipeName = L"\\\\.\\pipe\\brimvale-test-" + std::to_wstring(::GetCurrentProcessId());
    // The pipe's name exists only while an instance is open, so the handle is kept until the cases
    // below have run.
    const HANDLE pipe = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // The kinds are told in the words used on Linux: a named pipe is a FIFO and NUL is a character
    // device.
    const struct {
        std::string path;
        std::string kind;
    } cases[] = {
        {textOf(std::filesystem::path(pipeName)), "a FIFO"},
        {"NUL", "a character device"},
        {folder.path(), "a folder"},
    };
    for (const auto& c : cases) {
        files::Bytes bytes;
        const FileResult refused = readWholeFile(c.path, 10, bytes, [](auto) { return true; });
        EXPECT_EQ(refused.fault, FileFault::NotRegularFile) << c.path << ": " << describe(refused);
        EXPECT_EQ(refused.kind, c.kind) << c.path;
    }
    ::CloseHandle(pipe);

    const std::string target = folder.file("rom.gbc");
    write(target, {1});
    const std::string link = folder.file("link.gbc");
    // Making a link takes a privilege, or developer mode, on Windows; wine
    // 8 says it made one and makes none.
    if (!::CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), 0x2 /* unprivileged create */) ||
        ::GetFileAttributesW(wide(link).c_str()) == INVALID_FILE_ATTRIBUTES) {
        // By now the pipe, device and folder cases have run, so only the link checks are skipped.
        GTEST_SKIP() << "no symbolic link can be made here";
    }
    FileStatus status;
    // lookAtEntry reports the link itself, not the file it leads to.
    ASSERT_EQ(lookAtEntry(link, status), 0);
    EXPECT_EQ(status.kind, FileKind::Link);
    EXPECT_EQ(refuseLink(link).fault, FileFault::IsLink);
    EXPECT_EQ(replaceFile(link, Bytes{2}, AtLink::Refuse).fault, FileFault::IsLink);
    // With WriteTarget the new bytes land in the file the link points to, where Refuse above
    // stopped with IsLink.
    EXPECT_TRUE(replaceFile(link, Bytes{3}, AtLink::WriteTarget));
    EXPECT_EQ(read(target), Bytes{3});
    ASSERT_EQ(lookAtEntry(link, status), 0);
    EXPECT_EQ(status.kind, FileKind::Link) << "the link stays a link";
}

TEST(Win32Files, TheCommandLineIsReadAsUtf16IntoUtf8)
{
    // The space and the quote try out quoted(), the other letters the way from UTF-8 to the UTF-16
    // command line and back.
    const std::vector<std::string> arguments = {"--echo", "ромы ゲーム.gbc", "Ünïcødé", "a\"b"};
    Helper echo(arguments);
    ASSERT_TRUE(echo.started());
    // Starts at 1 because the helper doesn't write back --echo itself.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        EXPECT_EQ(echo.line(), arguments[i]);
    }
}

}  // namespace
}  // namespace files

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = files::startProgram(argc, argv);
    // The helper modes return before GoogleTest starts, so a helper process doesn't run the tests
    // again.
    if (arguments.size() == 3 && arguments[1] == "--hold") {
        const std::filesystem::path held = files::pathOf(arguments[2]);
        // Others may read the file, which is why the test can still read it, but without
        // FILE_SHARE_DELETE it can't be renamed, deleted or replaced.
        const HANDLE handle = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        std::fputs(handle == INVALID_HANDLE_VALUE ? "not held\n" : "held\n", stdout);
        // Output to a pipe is buffered. Unflushed, the line would stay here while the test waits
        // for it and this process waits for its input to end.
        std::fflush(stdout);
        char c = 0;
        DWORD got = 0;
        // Blocks until the parent closes its end. The file handle is left to the process's exit,
        // which closes it.
        while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got == 1) {
        }
        return 0;
    }
    if (arguments.size() >= 2 && arguments[1] == "--echo") {
        // Skips the program's name and --echo, and writes one argument per line, as Helper::line()
        // reads them.
        for (std::size_t i = 2; i < arguments.size(); ++i) {
            std::fputs((arguments[i] + "\n").c_str(), stdout);
        }
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
