#include "tests/support/PrivateHome.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr std::string_view kPrefix = "brimvale-home-";
constexpr const char* kLockName = ".lock";

[[noreturn]] void fail(const std::string& what)
{
    throw std::system_error(errno, std::system_category(), what);
}

// chmod, because mkdir's mode passes through the umask.
void setMode(const std::filesystem::path& path, mode_t mode)
{
    if (::chmod(path.c_str(), mode) != 0) fail("cannot set the mode of " + path.string());
}

void makeFolder(const std::filesystem::path& path, mode_t mode)
{
    if (::mkdir(path.c_str(), mode) != 0) fail("cannot make " + path.string());
    setMode(path, mode);
}

void setVariable(const char* name, const std::filesystem::path& value)
{
    if (::setenv(name, value.c_str(), 1) != 0) fail(name);
}

// A home of ours whose lock nobody holds belonged to a process that died
// before removing it (a test ended by its timeout); every live home holds
// its lock from the moment it has one, so a home without one is left alone.
void removeAbandonedHomes(const std::filesystem::path& root)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        const int lock = ::open((entry.path() / kLockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (lock < 0) continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
        ::close(lock);
    }
}

}  // namespace

PrivateHome::PrivateHome()
{
    const std::filesystem::path root = "/tmp";
    removeAbandonedHomes(root);
    std::string pattern = (root / (std::string(kPrefix) + program_invocation_short_name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a private home under " + root.string());
    path_ = pattern;

    // The lock takes its name only once it is held, so that another process
    // looking for abandoned homes never finds this one's free.
    const std::filesystem::path lockPath = path_ / kLockName;
    const std::filesystem::path newLock = path_ / ".lock-new";
    lock_ = ::open(newLock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0 || ::rename(newLock.c_str(), lockPath.c_str()) != 0)
        fail("cannot lock the private home " + path_.string());

    // The home's own folder may be passed through by every user, and its
    // temporary folder is open to every user, as /tmp is: some tests give up
    // root to see permission bits apply to files they made there.
    setMode(path_, 0711);
    const std::filesystem::path home = path_ / "home";
    makeFolder(home, 0700);
    makeFolder(path_ / "runtime", 0700);
    makeFolder(path_ / "tmp", 01777);
    setVariable("HOME", home);
    setVariable("XDG_CONFIG_HOME", home / ".config");
    setVariable("XDG_CACHE_HOME", home / ".cache");
    setVariable("XDG_DATA_HOME", home / ".local/share");
    setVariable("XDG_STATE_HOME", home / ".local/state");
    setVariable("XDG_RUNTIME_DIR", path_ / "runtime");
    setVariable("TMPDIR", path_ / "tmp");
}

PrivateHome::~PrivateHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    ::close(lock_);
}

}  // namespace testsupport
