#include "tests/support/PrivateHome.h"

#include "tests/support/TestFiles.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

namespace {

void setVariable(const wchar_t* name, const std::filesystem::path& value)
{
    if (::_wputenv_s(name, value.c_str()) != 0) {
        throw std::runtime_error("cannot set the variable for " + value.string());
    }
}

}  // namespace

// On Windows the programs under test keep nothing in a home; what matters is
// that what they and the tests make stays in one folder that goes with the
// process: the temporary folder (TEMP, TMP) and the profile folders lie in it.
PrivateHome::PrivateHome() : path_(makeFreshFolder(std::filesystem::temp_directory_path(), "brimvale-home-"))
{
    const std::filesystem::path home = path_ / "home";
    const std::filesystem::path temporary = path_ / "tmp";
    std::filesystem::create_directories(home / "AppData" / "Local");
    std::filesystem::create_directories(home / "AppData" / "Roaming");
    std::filesystem::create_directory(temporary);
    setVariable(L"USERPROFILE", home);
    setVariable(L"APPDATA", home / "AppData" / "Roaming");
    setVariable(L"LOCALAPPDATA", home / "AppData" / "Local");
    setVariable(L"TEMP", temporary);
    setVariable(L"TMP", temporary);
}

PrivateHome::~PrivateHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
