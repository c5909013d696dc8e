/*
 * Makes special files for tests and turns a failed system call into a sentence with its reason. An
 * empty result means success, and require() turns a reason into an exception.
 */
#include "tests/support/NodeFixtures.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Reads errno, so call it before any other call can change it.
std::string failure(const char* call, const std::string& path)
{
    return std::string(call) + " of \"" + path + "\" failed here: " + std::strerror(errno);
}

}  // namespace

Unmade makeFifo(const std::string& path)
{
    if (::mkfifo(path.c_str(), 0644) != 0) return failure("mkfifo", path);
    return std::nullopt;
}

Unmade makeSocket(const std::string& path)
{
    sockaddr_un address{};
    // Equal length is refused too, which keeps one byte for the terminating zero.
    if (path.size() >= sizeof address.sun_path) {
        return "\"" + path + "\" is " + std::to_string(path.size()) + " bytes long, and a socket's address holds " +
               std::to_string(sizeof address.sun_path - 1);
    }
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0) return failure("socket", path);
    const bool bound = ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // The message is built before close, which could overwrite bind's errno.
    Unmade result = bound ? std::nullopt : Unmade(failure("bind", path));
    ::close(listening);
    return result;
}

Unmade makeNullDevice(const std::string& path)
{
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return failure("mknod", path);
    return std::nullopt;
}

void require(const Unmade& made)
{
    if (made) throw FixtureUnavailable{*made};
}

}  // namespace testsupport
