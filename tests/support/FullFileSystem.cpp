/*
 * Mounts a 64 KiB tmpfs and writes one file until the kernel refuses more. A failed step stores
 * its reason and returns instead of throwing, so the destructor still runs.
 */
#include "tests/support/FullFileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

FullFileSystem::FullFileSystem(const std::string& folder) : folder_(folder)
{
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
        unmade_ = "a tmpfs cannot be mounted on \"" + folder + "\" here: " + std::strerror(errno);
        return;
    }
    // Set before the filler is made, so that a failure there still leads to the unmount.
    mounted_ = true;
    const std::string filler = folder + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        unmade_ = "\"" + filler + "\" cannot be made: " + std::strerror(errno);
        return;
    }
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Saved at once, since close may change errno.
    const int error = errno;
    ::close(fd);
    if (error != ENOSPC) {
        unmade_ = "\"" + filler + "\" stopped growing without filling the tmpfs: " + std::strerror(error);
    }
}

FullFileSystem::~FullFileSystem()
{
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

}  // namespace testsupport
