// A small program for the heap-restart tests: restarts as the program does, then prints the tunables it runs with
// and its arguments, one a line.
#include "HugePageHeap.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    RestartWithHugePageHeap(argv);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("tunables=%s\n", tunables ? tunables : "(unset)");
    for (int i = 1; i < argc; ++i)
        std::printf("arg=%s\n", argv[i]);
    return 0;
}
