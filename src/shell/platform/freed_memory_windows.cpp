#include <malloc.h>

#include "shell/platform/freed_memory.h"

bool FreedMemory::giveBack() {
    return _heapmin() == 0;
}

// The Windows heap gives large blocks their own pages already.
void FreedMemory::keepLargeBlocksApart() {}
