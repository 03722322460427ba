#pragma once

#include <cstddef>
#include <memory_resource>

namespace vendrisk {

// Memory for the scan's large blocks (the link list's arenas, tables and key buffers): a block of
// a megabyte or more is mapped on its own and asked for huge pages, where the system gives them on
// request, so that its first touch faults once per 2 MiB instead of once per 4 KiB; it goes back to
// the system when freed, lazily: up to 256 MB of them stay for the next scan to use without
// touching fresh memory, until the system needs the pages. Smaller blocks come from the ordinary
// heap. Safe for use from several threads at once.
std::pmr::memory_resource* LargeBlocks();

// Makes LargeBlocks() take every block from the ordinary heap (true) or map the large ones (false,
// the default): a test that counts the heap's bytes then sees all the scan holds.
void SetLargeBlocksFromHeap(bool fromHeap);

}  // namespace vendrisk
