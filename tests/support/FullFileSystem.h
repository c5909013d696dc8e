#pragma once

#include "tests/support/NodeFixtures.h"

#include <string>

namespace testsupport {

// A small tmpfs mounted over an empty folder of the test's and filled to its
// last block by one file, "filler", so that a write there fails as on a full
// disk while folders and empty files can still be made. Unmounted when the
// object goes. Only a process that may mount gets one: unmade() says why not,
// for the test to skip with.
class FullFileSystem {
public:
    explicit FullFileSystem(const std::string& folder);
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;
    ~FullFileSystem();

    const Unmade& unmade() const { return unmade_; }

private:
    std::string folder_;
    bool mounted_ = false;
    Unmade unmade_;
};

}  // namespace testsupport
