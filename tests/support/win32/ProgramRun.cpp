#include "tests/support/ProgramRun.h"

#include "tests/support/TestFiles.h"
#include "tests/support/win32/WideText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <windows.h>

namespace testsupport {

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(std::filesystem::path(wideText(path)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One argument as the C runtime's command-line parser reads it back: quoted
// when it is empty or holds a space, a tab or a quote; a quote escaped with a
// backslash, and the backslashes before a quote (or the closing one) doubled.
void appendArgument(std::wstring& line, const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// A file the started program inherits as one of its standard streams.
HANDLE inheritedFile(const std::string& path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(wideText(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::optional<std::string>& stdoutPath)
{
    ToolRun run;
    const TempDir logs;
    const std::string outPath = stdoutPath.value_or(logs.file("stdout.txt"));
    const std::string errPath = logs.file("stderr.txt");
    const HANDLE in = inheritedFile("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = inheritedFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = inheritedFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open the standard streams of " << program << " (error " << ::GetLastError() << ")";
        for (const HANDLE handle : {in, out, err}) {
            if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
        }
        return run;
    }

    const std::wstring application = wideText(program);
    std::wstring line;
    appendArgument(line, application);
    for (const std::string& argument : arguments) {
        line += L' ';
        appendArgument(line, wideText(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Under wine, on a busy machine, a start now and then fails with
    // ERROR_INTERNAL_ERROR before the program runs at all; it is tried again.
    BOOL started = FALSE;
    DWORD startError = ERROR_INTERNAL_ERROR;
    for (int attempt = 0; attempt < 3 && !started && startError == ERROR_INTERNAL_ERROR; ++attempt) {
        started = ::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &startup, &process);
        startError = started ? ERROR_SUCCESS : ::GetLastError();
    }
    for (const HANDLE handle : {in, out, err}) {
        ::CloseHandle(handle);
    }
    if (!started) {
        ADD_FAILURE() << "cannot start " << program << " (error " << startError << ")";
        return run;
    }
    DWORD status = 0;
    if (::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process.hProcess, &status)) {
        run.exitCode = static_cast<int>(status);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (!stdoutPath) {
        run.out = readText(outPath);
    }
    // Standard error is text for the console, whose line ends on Windows are
    // CR LF; the tests compare what it says.
    run.err = readText(errPath);
    for (std::size_t at = run.err.find("\r\n"); at != std::string::npos; at = run.err.find("\r\n", at)) {
        run.err.erase(at, 1);
    }
    return run;
}

}  // namespace testsupport
