/*
 * Trims glibc's heap and answers true even when nothing could be released.
 */
#include "shell/platform/freed_memory.h"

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
