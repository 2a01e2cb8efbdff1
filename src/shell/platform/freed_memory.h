#pragma once

// The allocator keeps memory freed by the program for its next requests; a screen that
// closed a 100-line order (or a 10 000-line one) would hold it for weeks. One
// implementation per platform.
namespace FreedMemory {

// Hands what the allocator keeps unused back to the system; false where there is no way.
bool giveBack();

}  // namespace FreedMemory
