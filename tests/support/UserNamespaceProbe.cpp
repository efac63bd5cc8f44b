// A small program for the user-namespace tests: prints "system" when it runs in the system's user namespace by
// IsSystemUserNamespace, else "own".
#include "UserNamespace.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", IsSystemUserNamespace() ? "system" : "own");
    return 0;
}
