// The one reading of open's errors that every result type turns into its own fault.

#include "files/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace files {
namespace {

TEST(OpenFailure, EachErrnoHasItsKind)
{
    const struct {
        int error;
        OpenFailure failure;
    } cases[] = {
        {ENOENT, OpenFailure::NotFound},         {ENOTDIR, OpenFailure::NotFound},
        {EACCES, OpenFailure::AccessDenied},     {EPERM, OpenFailure::AccessDenied},
        {EROFS, OpenFailure::AccessDenied},      {EISDIR, OpenFailure::NotRegularFile},
        {EIO, OpenFailure::Other},               {EMFILE, OpenFailure::Other},
        {ENAMETOOLONG, OpenFailure::Other},      {0, OpenFailure::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(openFailure(c.error), c.failure) << errorText(c.error);
    }
}

}  // namespace
}  // namespace files
