/*
 * Reads whole files into memory and replaces files so that a crash leaves either the old or the
 * new content. A caller replaces its files first and then calls flushFolder, as the renames are
 * only sure to last after that. Errors end the process through fail, so no function here returns a
 * failure.
 */
#include "bench/tool/FloorFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace floors {

void fail(const std::string& what)
{
    std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

Buffer readAll(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) fail("cannot read " + path);
    Buffer buffer{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[static_cast<std::size_t>(status.st_size)]),
                  static_cast<std::size_t>(status.st_size)};
    std::size_t done = 0;
    while (done < buffer.size) {
        const ssize_t got = ::read(fd, buffer.bytes.get() + done, buffer.size - done);
        // Zero means the file ended before the size fstat gave, so a file that shrinks meanwhile
        // is an error too.
        if (got <= 0) fail("cannot read " + path);
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return buffer;
}

void replaceDurably(const std::string& path, const std::uint8_t* bytes, std::size_t size)
{
    // Beside the target, so the rename stays within one file system.
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot make " + temporary);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put <= 0) fail("cannot write " + temporary);
        done += static_cast<std::size_t>(put);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) fail("cannot flush " + temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot rename over " + path);
}

void flushFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) fail("cannot flush " + folder);
    ::close(fd);
}

}  // namespace floors
