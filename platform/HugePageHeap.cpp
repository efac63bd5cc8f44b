#include "HugePageHeap.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define TALVEX_MALLOC_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVEX_MALLOC_FROM_SANITIZER 1
#endif
#endif

#if defined(__GLIBC__) && !defined(TALVEX_MALLOC_FROM_SANITIZER)
#define TALVEX_HUGE_PAGE_RESTART 1
#include <gnu/libc-version.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* TunableName = "glibc.malloc.hugetlb";

#ifdef TALVEX_HUGE_PAGE_RESTART
// Set in the new start, so that it can never start again whatever becomes of GLIBC_TUNABLES.
constexpr const char* RestartedMark = "TALVEX_HUGE_PAGE_HEAP";

std::string ThpMode()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    return line;
}

// The tunable came with glibc 2.35.
bool GlibcKnowsTunable()
{
    int major = 0, minor = 0;
    const char* version = gnu_get_libc_version();
    char* end = nullptr;
    major = static_cast<int>(std::strtol(version, &end, 10));
    if (end && *end == '.')
        minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    return major > 2 || (major == 2 && minor >= 35);
}

// Whether the system started this program itself: its program headers are the ones the kernel passed. Started
// through the dynamic loader by hand, /proc/self/exe is the loader, which must not be run with the program's
// arguments.
bool StartedBySystem()
{
    const auto* kernelHeaders = reinterpret_cast<const void*>(getauxval(AT_PHDR));
    const void* programHeaders = nullptr;
    dl_iterate_phdr(
        [](dl_phdr_info* AInfo, size_t, void* AData) {
            *static_cast<const void**>(AData) = AInfo->dlpi_phdr;
            return 1; // the first object is the program
        },
        &programHeaders);
    return kernelHeaders && kernelHeaders == programHeaders;
}
#endif

} // namespace

std::string HugePageHeapTunables(const char* ACurrent, const std::string& AThpMode)
{
    // "always" gives huge pages without asking, "never" gives none: only "madvise" waits to be asked.
    if (AThpMode.find("[madvise]") == std::string::npos)
        return {};
    const std::string current = ACurrent ? ACurrent : "";
    if (current.find(TunableName) != std::string::npos)
        return {};
    const std::string tunable = std::string(TunableName) + "=1";
    return current.empty() ? tunable : current + ':' + tunable;
}

void RestartWithHugePageHeap(char** argv)
{
#ifdef TALVEX_HUGE_PAGE_RESTART
    if (std::getenv(RestartedMark) || getauxval(AT_SECURE) || !GlibcKnowsTunable() || !StartedBySystem())
        return;
    const char* current = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = HugePageHeapTunables(current, ThpMode());
    if (tunables.empty())
        return;
    const bool hadTunables = current != nullptr;
    const std::string before = hadTunables ? current : "";
    setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    setenv(RestartedMark, "1", 1);
    execv("/proc/self/exe", argv);
    // The new start failed: run on as the program was started.
    if (hadTunables)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(RestartedMark);
#else
    (void)argv;
#endif
}
