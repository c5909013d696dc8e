/*
 * Makes a file unwritable by its mode first, and by the immutable attribute only if it can still
 * be opened for writing. The destructor clears the attribute before it restores the mode, because
 * an immutable file refuses chmod.
 */
#include "tests/support/WriteProtection.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

bool openableForWriting(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool setImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Starting from the flags just read keeps the file's other attributes as they are.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

WriteProtection::WriteProtection(std::string path) : path_(std::move(path))
{
    ::chmod(path_.c_str(), 0444);
    if (openableForWriting(path_)) immutable_ = setImmutable(path_, true);
}

WriteProtection::~WriteProtection()
{
    if (immutable_) setImmutable(path_, false);
    ::chmod(path_.c_str(), 0644);
}

}  // namespace testsupport
