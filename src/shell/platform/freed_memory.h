#pragma once

// The allocator keeps memory freed by the program for its next requests; a screen that
// closed a 100-line order (or a 10 000-line one) would hold it for weeks. One
// implementation per platform.
namespace FreedMemory {

// Hands what the allocator keeps unused back to the system; false where there is no way.
bool giveBack();

// Large blocks (decoded pictures, a long order's rows) get pages of their own, handed back
// when they are freed: left among the small blocks they hold the heap at its highest for good
// (glibc moves its threshold up as such blocks are freed, so each one freed makes the next
// of its size stay). A threshold the operator set in the environment is kept. Call before the
// first window.
void keepLargeBlocksApart();

}  // namespace FreedMemory
