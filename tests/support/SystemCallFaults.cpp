/*
 * Puts planned failures and short transfers in the way of nine system calls. Each wrapper takes
 * its step from nextStep, which also counts the call, and then lets transfer or failOrCall carry
 * it out; close applies its step itself. ScopedCallPlan fills and empties the one slot that all
 * wrappers share. The slot has no lock, so the wrapped calls must not run in several threads at
 * once while a plan is armed.
 */
#include "tests/support/SystemCallFaults.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

extern "C" {
// The linker's --wrap option binds each __real_ name to the system's own function and sends calls
// of the plain name to the __wrap_ function below.
ssize_t __real_pread(int fd, void* buffer, size_t count, off_t offset);
ssize_t __real_pwrite(int fd, const void* buffer, size_t count, off_t offset);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);
int __real_stat(const char* path, struct stat* status);
int __real_lstat(const char* path, struct stat* status);
int __real_fstat(int fd, struct stat* status);
int __real_unlink(const char* path);
}

namespace testsupport {

namespace {

struct Armed {
    CallPlan plan;
    CallCounts counts;
};

// A static inside the function is made at first use, so a wrapped call during the start of other
// static objects finds an empty slot, not an unmade one.
std::optional<Armed>& armed()
{
    static std::optional<Armed> instance;
    return instance;
}

// The two member pointers pick the list and the counter, so both must name the same call.
Step nextStep(std::deque<Step> CallPlan::*list, int CallCounts::*count)
{
    if (!armed()) {
        return {};
    }
    // Counted before the list is looked at, so calls beyond the list count too. With pread planned
    // as partial(3), failWith(EIO), three calls move at most 3 bytes, fail, and pass, and the
    // count is 3.
    ++(armed()->counts.*count);
    std::deque<Step>& steps = armed()->plan.*list;
    if (steps.empty()) {
        return {};
    }
    const Step step = steps.front();
    steps.pop_front();
    return step;
}

template <typename Transfer>
ssize_t transfer(const Step& step, size_t count, Transfer&& real)
{
    switch (step.kind) {
    case Step::Kind::Pass:
        return real(count);
    case Step::Kind::Partial:
        // With 4 planned bytes, a request for 10 becomes 4 and a request for 2 stays 2.
        return real(std::min(count, step.bytes));
    case Step::Kind::Fail:
        break;
    }
    errno = step.error;
    return -1;
}

// A call that moves no bytes: the planned failure, or the real call.
template <typename Call>
int failOrCall(const Step& step, Call&& real)
{
    // A Partial step has no meaning here and acts as Pass.
    if (step.kind == Step::Kind::Fail) {
        errno = step.error;
        return -1;
    }
    return real();
}

}  // namespace

Step partial(std::size_t bytes)
{
    return Step{Step::Kind::Partial, bytes, 0};
}

Step failWith(int error)
{
    return Step{Step::Kind::Fail, 0, error};
}

ScopedCallPlan::ScopedCallPlan(CallPlan plan)
{
    // There is one slot: a second plan would replace the first along with its counts, and the end
    // of either empties it, so plans must not overlap.
    armed() = Armed{std::move(plan), {}};
}

ScopedCallPlan::~ScopedCallPlan()
{
    armed().reset();
}

const CallCounts& ScopedCallPlan::counts() const
{
    // The reference leads into the slot: it shows later calls as they are counted, and must not be
    // used after the plan goes.
    return armed()->counts;
}

}  // namespace testsupport

using testsupport::nextStep;

extern "C" {

ssize_t __wrap_pread(int fd, void* buffer, size_t count, off_t offset)
{
    const testsupport::Step step = nextStep(&testsupport::CallPlan::pread, &testsupport::CallCounts::pread);
    return testsupport::transfer(step, count, [&](size_t n) { return __real_pread(fd, buffer, n, offset); });
}

ssize_t __wrap_pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    const testsupport::Step step = nextStep(&testsupport::CallPlan::pwrite, &testsupport::CallCounts::pwrite);
    return testsupport::transfer(step, count, [&](size_t n) { return __real_pwrite(fd, buffer, n, offset); });
}

int __wrap_fsync(int fd)
{
    return testsupport::failOrCall(nextStep(&testsupport::CallPlan::fsync, &testsupport::CallCounts::fsync),
                                   [&] { return __real_fsync(fd); });
}

int __wrap_close(int fd)
{
    const testsupport::Step step = nextStep(&testsupport::CallPlan::close, &testsupport::CallCounts::close);
    // The real close runs even for a planned failure, so no descriptor leaks; errno is set after
    // it, since the real call may change errno.
    const int result = __real_close(fd);
    if (step.kind == testsupport::Step::Kind::Fail) {
        errno = step.error;
        return -1;
    }
    return result;
}

int __wrap_rename(const char* from, const char* to)
{
    return testsupport::failOrCall(nextStep(&testsupport::CallPlan::rename, &testsupport::CallCounts::rename),
                                   [&] { return __real_rename(from, to); });
}

int __wrap_stat(const char* path, struct stat* status)
{
    // A planned failure leaves *status unwritten, as the real call is skipped.
    return testsupport::failOrCall(nextStep(&testsupport::CallPlan::stat, &testsupport::CallCounts::stat),
                                   [&] { return __real_stat(path, status); });
}

int __wrap_lstat(const char* path, struct stat* status)
{
    return testsupport::failOrCall(nextStep(&testsupport::CallPlan::lstat, &testsupport::CallCounts::lstat),
                                   [&] { return __real_lstat(path, status); });
}

int __wrap_fstat(int fd, struct stat* status)
{
    return testsupport::failOrCall(nextStep(&testsupport::CallPlan::fstat, &testsupport::CallCounts::fstat),
                                   [&] { return __real_fstat(fd, status); });
}

int __wrap_unlink(const char* path)
{
    return testsupport::failOrCall(nextStep(&testsupport::CallPlan::unlink, &testsupport::CallCounts::unlink),
                                   [&] { return __real_unlink(path); });
}

}  // extern "C"
