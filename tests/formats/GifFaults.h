#pragma once

namespace formatstest {

// The giflib calls that the formats tests make fail on demand; the test
// program is linked with --wrap for each, and unarmed every call goes
// through.
enum class GifCall { Open, PutLine, Close };

// While it lives, the nth call (1 first) of the given kind fails with the
// giflib error code given.
class ScopedGifFault {
public:
    ScopedGifFault(GifCall call, int nth, int error);
    ~ScopedGifFault();
    ScopedGifFault(const ScopedGifFault&) = delete;
    ScopedGifFault& operator=(const ScopedGifFault&) = delete;
};

}  // namespace formatstest
