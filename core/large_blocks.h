#pragma once

#include <cstddef>
#include <memory_resource>

namespace vendrisk {

// Memory for the scan's large blocks (the link list's arenas, tables and key buffers): a block of
// a megabyte or more is mapped on its own and asked for huge pages, where the system gives them on
// request, so that its first touch faults once per 2 MiB instead of once per 4 KiB; its pages go
// back to the system when freed, and up to 128 MB of the mappings stay for the next scan. Smaller
// blocks come from the ordinary heap, which then maps the blocks of a megabyte or more it gives
// out on their own, to give them back when freed too. Safe for use from several threads at once.
std::pmr::memory_resource* LargeBlocks();

// Makes LargeBlocks() take every block from the ordinary heap (true) or map the large ones (false,
// the default): a test that counts the heap's bytes then sees all the scan holds.
void SetLargeBlocksFromHeap(bool fromHeap);

}  // namespace vendrisk
