#include "tests/support/FullFileSystem.h"

namespace testsupport {

// A full disk needs a file system of its own to fill, which a test process
// cannot mount on Windows: the fixture is never made there.
FullFileSystem::FullFileSystem(const std::string& folder) : folder_(folder)
{
    unmade_ = "no small file system can be mounted on \"" + folder + "\" on Windows";
}

FullFileSystem::~FullFileSystem() = default;

}  // namespace testsupport
