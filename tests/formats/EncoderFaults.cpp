/*
 * Lets a test make a chosen giflib or zlib call fail. Calls to the four functions arrive at the
 * __wrap_ versions here, which ask failsNow whether to report the armed error and otherwise hand
 * on to the __real_ ones. All of them share the single fault that ScopedEncoderFault sets and
 * clears, so arming a second one replaces the first.
 */
#include "tests/formats/EncoderFaults.h"

#include <gif_lib.h>
#include <zlib.h>

#include <optional>

extern "C" {
GifFileType* __real_EGifOpen(void* userData, OutputFunc write, int* error);
int __real_EGifPutCodeNext(GifFileType* gif, const GifByteType* block);
int __real_EGifCloseFile(GifFileType* gif, int* error);
int __real_compress2(Bytef* out, uLongf* outLength, const Bytef* in, uLong inLength, int level);
}

namespace formatstest {

namespace {

struct Fault {
    EncoderCall call;
    int nth;
    int error;
    int seen = 0;
};

std::optional<Fault>& fault()
{
    static std::optional<Fault> instance;
    return instance;
}

// Whether this call of the kind is the one to fail.
bool failsNow(EncoderCall call)
{
    // The count rises just for calls of the armed kind, as the tests before it stop the rest. With
    // nth 4, calls 1 to 3 pass, the fourth fails and the fifth passes again.
    return fault() && fault()->call == call && ++fault()->seen == fault()->nth;
}

}  // namespace

ScopedEncoderFault::ScopedEncoderFault(EncoderCall call, int nth, int error)
{
    fault() = Fault{call, nth, error};
}

ScopedEncoderFault::~ScopedEncoderFault()
{
    fault().reset();
}

}  // namespace formatstest

using formatstest::EncoderCall;

extern "C" GifFileType* __wrap_EGifOpen(void* userData, OutputFunc write, int* error)
{
    if (formatstest::failsNow(EncoderCall::GifOpen)) {
        *error = formatstest::fault()->error;
        return nullptr;
    }
    return __real_EGifOpen(userData, write, error);
}

extern "C" int __wrap_EGifPutCodeNext(GifFileType* gif, const GifByteType* block)
{
    if (formatstest::failsNow(EncoderCall::GifPutCode)) {
        gif->Error = formatstest::fault()->error;
        return GIF_ERROR;
    }
    return __real_EGifPutCodeNext(gif, block);
}

extern "C" int __wrap_EGifCloseFile(GifFileType* gif, int* error)
{
    const bool fails = formatstest::failsNow(EncoderCall::GifClose);
    // The real close runs even when a failure is due, since it frees the encoder's memory. After
    // it gif is gone, so the error can go out through the pointer alone.
    const int closed = __real_EGifCloseFile(gif, error);
    if (fails) {
        if (error) {
            *error = formatstest::fault()->error;
        }
        return GIF_ERROR;
    }
    return closed;
}

extern "C" int __wrap_compress2(Bytef* out, uLongf* outLength, const Bytef* in, uLong inLength, int level)
{
    if (formatstest::failsNow(EncoderCall::Compress)) {
        return formatstest::fault()->error;
    }
    return __real_compress2(out, outLength, in, inLength, level);
}
