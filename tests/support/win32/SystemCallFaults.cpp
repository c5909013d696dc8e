#include "tests/support/SystemCallFaults.h"

#include <gtest/gtest.h>

// The plans stand in for POSIX calls through the linker's --wrap, and the
// Windows file layer makes none of those calls: a plan armed there could not
// act, so it fails its test instead of letting it pass untested. The tests
// that arm one are left out of the Windows build (windows-left-out.txt).
namespace testsupport {

Step partial(std::size_t bytes)
{
    return {Step::Kind::Partial, bytes, 0};
}

Step failWith(int error)
{
    return {Step::Kind::Fail, 0, error};
}

ScopedCallPlan::ScopedCallPlan(CallPlan)
{
    ADD_FAILURE() << "a system-call plan cannot act on the Windows file layer";
}

ScopedCallPlan::~ScopedCallPlan() = default;

const CallCounts& ScopedCallPlan::counts() const
{
    static const CallCounts none;
    return none;
}

}  // namespace testsupport
