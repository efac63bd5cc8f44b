#include "HeapStatus.h"

#if defined(__SANITIZE_ADDRESS__)
#define TALVEX_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVEX_HEAP_FROM_SANITIZER 1
#endif
#endif

#ifdef TALVEX_HEAP_FROM_SANITIZER
#include <cstddef>
// The sanitizer runtime's own count; its header is not always installed with the compiler.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

qint64 HeapAllocatedBytes()
{
#ifdef TALVEX_HEAP_FROM_SANITIZER
    // Under AddressSanitizer its own allocator serves malloc, and glibc's figures stay empty.
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    // glibc: bytes in use in all arenas plus the blocks it mapped directly (large allocations).
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks) + static_cast<qint64>(info.hblkhd);
#endif
}
