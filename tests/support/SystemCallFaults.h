#pragma once

#include <cstddef>
#include <deque>

// The file and rom tests are linked with --wrap for pread, pwrite, fsync,
// close, rename, stat, lstat, fstat and unlink, so that a test can make the file system fail on demand
// in ways a real disk seldom does. Without a plan every call goes straight to the system.
namespace testsupport {

// What one intercepted call does.
struct Step {
    enum class Kind {
        Pass,     // the real call
        Partial,  // the real call, moving at most `bytes` bytes (0: end of file)
        Fail,     // nothing happens; -1 with `error` (close still releases the descriptor)
    };
    Kind kind = Kind::Pass;
    std::size_t bytes = 0;
    int error = 0;
};

Step partial(std::size_t bytes);
Step failWith(int error);

struct CallPlan {
    std::deque<Step> pread{};
    std::deque<Step> pwrite{};
    std::deque<Step> fsync{};
    std::deque<Step> close{};
    std::deque<Step> rename{};
    std::deque<Step> stat{};
    std::deque<Step> lstat{};
    std::deque<Step> fstat{};
    std::deque<Step> unlink{};
};

struct CallCounts {
    int pread = 0;
    int pwrite = 0;
    int fsync = 0;
    int close = 0;
    int rename = 0;
    int stat = 0;
    int lstat = 0;
    int fstat = 0;
    int unlink = 0;
};

// Arms a plan until the object goes; each call takes the next step of its
// list, and calls beyond the list pass.
class ScopedCallPlan {
public:
    explicit ScopedCallPlan(CallPlan plan);
    ScopedCallPlan(const ScopedCallPlan&) = delete;
    ScopedCallPlan& operator=(const ScopedCallPlan&) = delete;
    ~ScopedCallPlan();

    const CallCounts& counts() const;
};

}  // namespace testsupport
