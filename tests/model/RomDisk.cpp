/*
 * Creates, damages and removes ROM files while keeping each RomModel in step with its path. Most
 * operations start from clearPath or restore, which rely on kind to know what is on disk, so a
 * wrong kind makes them fail. Failed file operations passed to check throw std::runtime_error,
 * while protection, hole punching and filling report by return value. The scratch file system
 * lasts as long as its object.
 */
#include "tests/model/RomDisk.h"

#include "tests/support/WriteProtection.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace disk {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

void check(bool ok, const char* what, const QString& path)
{
    if (!ok) throw std::runtime_error(std::string(what) + " failed for " + path.toStdString());
}

void writeWhole(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, "creating the ROM", path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    // The close comes first in the condition so that it runs even after a short write.
    check(::close(fd) == 0 && done == bytes.size(), "writing the ROM", path);
}

// Whatever stands at the path becomes removable and writable again.
void clearProtection(const model::RomModel& rom)
{
    if (rom.kind != model::FileKind::Regular) return;
    testsupport::setImmutable(native(rom.path).toStdString(), false);
    ::chmod(native(rom.path).constData(), 0644);
}

// Protection is lifted first, because an immutable file cannot be unlinked. A Missing model
// touches nothing on disk. rmdir succeeds only on an empty directory.
void clearPath(model::RomModel& rom)
{
    clearProtection(rom);
    if (rom.kind == model::FileKind::Regular) check(::unlink(native(rom.path).constData()) == 0, "unlink", rom.path);
    if (rom.kind == model::FileKind::Directory) check(::rmdir(native(rom.path).constData()) == 0, "rmdir", rom.path);
    rom.kind = model::FileKind::Missing;
    rom.writable = true;
}

}  // namespace

void restore(model::RomModel& rom)
{
    // Clears the path first, since a directory or a read-only file there could stop the open for
    // writing.
    clearPath(rom);
    rom.length = rom.content.size();
    writeWhole(rom.path, rom.content);
    rom.kind = model::FileKind::Regular;
}

void rewrite(model::RomModel& rom, std::vector<std::uint8_t> content)
{
    rom.content = std::move(content);
    restore(rom);
}

void remove(model::RomModel& rom) { clearPath(rom); }

void truncate(model::RomModel& rom, std::size_t length)
{
    // Starts from the full file, so a second cut may be longer than the first. content stays
    // whole; only length shrinks.
    restore(rom);
    // truncate(2) would lengthen the file with zeros if given a larger size.
    check(length <= rom.content.size(), "a truncation within the file", rom.path);
    check(::truncate(native(rom.path).constData(), off_t(length)) == 0, "truncate", rom.path);
    rom.length = length;
}

bool makeUnwritable(model::RomModel& rom)
{
    if (rom.kind != model::FileKind::Regular) restore(rom);
    ::chmod(native(rom.path).constData(), 0444);
    const std::string path = native(rom.path).toStdString();
    // Goes by whether the file can really be opened, not by its mode bits: a privileged process
    // may write despite 0444.
    if (testsupport::openableForWriting(path)) testsupport::setImmutable(path, true);
    rom.writable = testsupport::openableForWriting(path);
    if (rom.writable) clearProtection(rom);
    return !rom.writable;
}

void replaceByDirectory(model::RomModel& rom)
{
    clearPath(rom);
    check(::mkdir(native(rom.path).constData(), 0755) == 0, "mkdir", rom.path);
    rom.kind = model::FileKind::Directory;
}

void release(const model::RomModel& rom) { clearProtection(rom); }

bool releaseBlocks(model::RomModel& rom)
{
    restore(rom);
    const int fd = ::open(native(rom.path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // Punching a hole requires the keep-size flag. An empty file gives a zero length, which
    // fallocate refuses, so the result is false.
    const bool done = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(rom.length)) == 0;
    ::close(fd);
    // The model is zeroed only after success, to match what the file now reads as.
    if (done) std::fill(rom.content.begin(), rom.content.end(), std::uint8_t(0));
    return done;
}

std::int64_t allocatedBytes(const QString& path)
{
    struct stat status {};
    if (::stat(native(path).constData(), &status) != 0) return -1;
    // st_blocks counts units of 512 bytes whatever the block size, so 8 means 4096 bytes.
    return std::int64_t(status.st_blocks) * 512;
}

ScratchFileSystem::ScratchFileSystem(const QString& folder, std::size_t bytes) : folder_(native(folder))
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    // Mounting usually needs privileges. A failure does not throw, so ask mounted() before relying
    // on the folder.
    mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) == 0;
    if (!mounted_) failure_ = std::strerror(errno);
}

ScratchFileSystem::~ScratchFileSystem()
{
    // A lazy unmount detaches the folder even while files in it are still open.
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
}

bool fillUp(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Big pieces first, then single bytes, so that no block stays free.
    static const std::vector<char> chunk(1 << 16, 'x');
    bool full = false;
    for (std::size_t piece : {chunk.size(), std::size_t(4096), std::size_t(1)}) {
        for (;;) {
            const ssize_t n = ::write(fd, chunk.data(), piece);
            if (n > 0) continue;
            // Set anew for each piece size, so the single-byte round decides the answer. Another
            // error, such as an I/O failure, gives false.
            full = n < 0 && errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return full;
}

}  // namespace disk
