#pragma once

namespace formatstest {

// The giflib and zlib calls that the formats tests make fail on demand; the
// test program is linked with --wrap for each, and unarmed every call goes
// through.
enum class EncoderCall { GifOpen, GifPutCode, GifClose, Compress };

// While it lives, the nth call (1 first) of the given kind fails with the
// giflib or zlib error code given.
class ScopedEncoderFault {
public:
    ScopedEncoderFault(EncoderCall call, int nth, int error);
    ~ScopedEncoderFault();
    ScopedEncoderFault(const ScopedEncoderFault&) = delete;
    ScopedEncoderFault& operator=(const ScopedEncoderFault&) = delete;
};

}  // namespace formatstest
