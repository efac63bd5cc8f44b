#pragma once
// The one application component a process may have, shared by every test file of this executable.
#include "kwAppl.h"

namespace talvex::test {

inline TApplicationSkemaKW& Application()
{
    static TApplicationSkemaKW app;
    return app;
}

} // namespace talvex::test
