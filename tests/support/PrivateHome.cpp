#include "PrivateHome.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace testsupport {

namespace {

// chmod, because mkdir's mode passes through the umask.
void setMode(const std::filesystem::path& path, mode_t mode)
{
    if (::chmod(path.c_str(), mode) != 0)
        throw std::system_error(errno, std::system_category(), "cannot set the mode of " + path.string());
}

void makeFolder(const std::filesystem::path& path, mode_t mode)
{
    if (::mkdir(path.c_str(), mode) != 0)
        throw std::system_error(errno, std::system_category(), "cannot make " + path.string());
    setMode(path, mode);
}

void setVariable(const char* name, const std::filesystem::path& value)
{
    if (::setenv(name, value.c_str(), 1) != 0) throw std::system_error(errno, std::system_category(), name);
}

}  // namespace

PrivateHome::PrivateHome()
{
    const std::filesystem::path root = BRIMVALE_TEST_HOMES;
    std::filesystem::create_directories(root);
    std::string pattern = (root / (std::string(program_invocation_short_name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::system_category(), "cannot make a private home under " + root.string());
    path_ = pattern;

    // The temporary folder is open to every user, as /tmp is: some tests give
    // up root to see permission bits apply to files they made there.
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
}

}  // namespace testsupport
