#pragma once

#include <filesystem>

namespace testsupport {

// A home of the process's own, set in its environment until the object goes:
// HOME, the XDG configuration, cache and data folders inside it, a runtime
// folder (mode 0700) and a temporary folder beside it. Qt and the programs a
// test starts then write their settings, caches and runtime files there,
// never into the user's home or the shared /tmp/runtime-<user>. The folder
// lies in the build tree, so that even a test killed by its timeout leaves
// nothing behind in /tmp; it is removed with everything in it at the end.
class PrivateHome {
public:
    PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
    ~PrivateHome();

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
