#pragma once

#include <filesystem>

namespace testsupport {

// A home of the process's own, set in its environment until the object goes:
// HOME, the XDG configuration, cache and data folders inside it, a runtime
// folder (mode 0700) and a temporary folder beside it. Qt and the programs a
// test starts then write their settings, caches and runtime files there,
// never into the user's home or the shared /tmp/runtime-<user>.
//
// The folder lies directly under /tmp, not in the build tree: wherever the
// checkout is, the fixtures' paths stay short enough for a socket's address,
// hold no space that a shell script could split, and can be reached by the
// unprivileged user that some tests become. It is removed with everything in
// it at the end; a home whose process was killed before it could do that is
// removed by the next one made, which knows it by its lock being free.
class PrivateHome {
public:
    PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
    ~PrivateHome();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int lock_ = -1;
};

}  // namespace testsupport
