/*
 * Two checks a command makes on file names before it writes, both handed to the files layer; "-"
 * skips the link check.
 */
#include "cli/SameFile.h"

#include "exchange/ImageFile.h"
#include "files/FileIo.h"
#include "files/WholeFile.h"

namespace cli {

bool sameFile(const std::string& first, const std::string& second)
{
    return files::sameFile(first, second);
}

std::string linkAsOutput(const std::string& out)
{
    if (out == exchange::kStandardStream) {
        return {};
    }
    return files::describe(files::refuseLink(out));
}

}  // namespace cli
