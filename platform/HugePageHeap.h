#pragma once
// The heap on transparent huge pages. An extraction touches a few hundred megabytes of fresh heap (SQLite's
// page cache, the rows in flight) and gives much of it back on the way; where the system hands out huge pages
// only to memory that asks for them, each 4 KiB page of that costs a fault of its own, which is dear in a virtual
// machine (6–11 % of an extraction benchmark's time). glibc's allocator asks for huge pages when its tunable
// glibc.malloc.hugetlb says so, and tunables are read only as a process starts: so the program starts itself once
// more with the tunable set, before it does anything else. Setting the tunable by hand (also to 0, which keeps the
// allocator as it is) is left alone. Plain C++ without Qt, so that it can run first thing in main.
#include <string>

// The GLIBC_TUNABLES value to start again with, given the present one (null when unset) and the first line of the
// system's transparent-huge-page mode file; empty when the program should run on as it is: the system gives huge
// pages to all memory or to none, or the tunable is set already.
std::string HugePageHeapTunables(const char* ACurrent, const std::string& AThpMode);

// Starts the program again on huge pages where HugePageHeapTunables asks for it; returns only where it does not
// (or where the new start fails: the program then runs on as it is). Not where glibc is too old to know the
// tunable, the process runs with raised rights, another allocator serves malloc (the sanitizers), or the program
// was not started by the system directly (through the dynamic loader by hand, say).
void RestartWithHugePageHeap(char** argv);
