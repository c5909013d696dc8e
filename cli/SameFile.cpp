#include "cli/SameFile.h"

#include "exchange/ImageFile.h"
#include "files/WholeFile.h"

#include <sys/stat.h>

namespace cli {

bool sameFile(const std::string& first, const std::string& second)
{
    struct stat a {};
    struct stat b {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string linkAsOutput(const std::string& out)
{
    if (out == exchange::kStandardStream) {
        return {};
    }
    return files::describe(files::refuseLink(out));
}

}  // namespace cli
