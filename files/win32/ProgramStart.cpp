#include "files/ProgramStart.h"

#include "files/win32/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

namespace files {

namespace {

// The console's code page before the program set its own: the console
// outlives the program, and the programs run in it after this one read
// their bytes in the page they had.
UINT consolePage = 0;

void restoreConsolePage()
{
    ::SetConsoleOutputCP(consolePage);
}

}  // namespace

std::vector<std::string> startProgram(int argc, char** argv)
{
    // Bytes written to the console are read as UTF-8, as every message is.
    consolePage = ::GetConsoleOutputCP();
    if (consolePage != 0 && consolePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(restoreConsolePage);
    }
    // An image or a patch on standard output, or one read from standard
    // input, keeps every byte: no line end is turned into two bytes.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);

    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        // No UTF-16 line to read: the runtime's own reading, as it stands.
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(win32::textOfWide(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

}  // namespace files
