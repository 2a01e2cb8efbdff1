#include "shell/platform/freed_memory.h"

// Any C library header tells which library this is (__GLIBC__).
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool FreedMemory::giveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

void FreedMemory::keepLargeBlocksApart() {
#if defined(__GLIBC__)
    // glibc's own starting threshold, fixed: setting it turns the moving threshold off.
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
