/*
 * Asks the C runtime to shrink its heap; _heapmin gives 0 on success.
 */
#include <malloc.h>

#include "shell/platform/freed_memory.h"

bool FreedMemory::giveBack() {
    return _heapmin() == 0;
}
