/*
 * Lets a test make one giflib call fail by its kind and number. A ScopedGifFault fills the single
 * static slot, the wrappers for opening, writing a line and closing consult it through failsNow,
 * and destruction empties it.
 */
#include "GifFaults.h"

#include <gif_lib.h>

#include <optional>

extern "C" {
GifFileType* __real_EGifOpen(void* userData, OutputFunc write, int* error);
int __real_EGifPutLine(GifFileType* gif, GifPixelType* line, int length);
int __real_EGifCloseFile(GifFileType* gif, int* error);
}

namespace formatstest {

namespace {

struct Fault {
    GifCall call;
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
bool failsNow(GifCall call)
{
    // With nth 21, matching calls 1 to 20 go through, call 21 fails and call 22 goes through
    // again, as seen has moved past nth.
    return fault() && fault()->call == call && ++fault()->seen == fault()->nth;
}

}  // namespace

ScopedGifFault::ScopedGifFault(GifCall call, int nth, int error)
{
    fault() = Fault{call, nth, error};
}

ScopedGifFault::~ScopedGifFault()
{
    fault().reset();
}

}  // namespace formatstest

using formatstest::GifCall;

extern "C" GifFileType* __wrap_EGifOpen(void* userData, OutputFunc write, int* error)
{
    if (formatstest::failsNow(GifCall::Open)) {
        *error = formatstest::fault()->error;
        return nullptr;
    }
    return __real_EGifOpen(userData, write, error);
}

extern "C" int __wrap_EGifPutLine(GifFileType* gif, GifPixelType* line, int length)
{
    if (formatstest::failsNow(GifCall::PutLine)) {
        // A failed line leaves its code in the open file's Error field, where giflib's callers
        // look for it; a failed open has no file yet and uses the error pointer.
        gif->Error = formatstest::fault()->error;
        return GIF_ERROR;
    }
    return __real_EGifPutLine(gif, line, length);
}

extern "C" int __wrap_EGifCloseFile(GifFileType* gif, int* error)
{
    const bool fails = formatstest::failsNow(GifCall::Close);
    // Closing for real comes first so that the file's memory is released even when a failure is
    // reported.
    const int closed = __real_EGifCloseFile(gif, error);
    if (fails) {
        if (error) {
            *error = formatstest::fault()->error;
        }
        return GIF_ERROR;
    }
    return closed;
}
