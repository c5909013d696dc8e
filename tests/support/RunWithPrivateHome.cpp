#include "tests/support/PrivateHome.h"

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

// brimvale-test-private-home COMMAND [ARGUMENT...]
// Runs a command that is not a test program of ours (a script, an X server
// wrapper) with a private home, and ends with its exit status.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const testsupport::PrivateHome home;
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        ::execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        std::perror("waitpid");
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
