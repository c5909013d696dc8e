#include "tests/support/NodeFixtures.h"

namespace testsupport {

// Windows has none of these nodes in its file system: each fixture says so,
// and a test that needs one skips with that reason.
Unmade makeFifo(const std::string& path)
{
    return "\"" + path + "\" cannot be a FIFO: Windows has no FIFO in its file system";
}

Unmade makeSocket(const std::string& path)
{
    return "\"" + path + "\" cannot be a socket's node: Windows keeps no Unix socket as a file here";
}

Unmade makeNullDevice(const std::string& path)
{
    return "\"" + path + "\" cannot be a device node: Windows has none in its file system";
}

void require(const Unmade& made)
{
    if (made) throw FixtureUnavailable{*made};
}

}  // namespace testsupport
