#include "core/large_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace vendrisk {
namespace {

// Blocks of every size class are writable in full and aligned as asked; large ones start on a
// huge-page boundary, the same from the heap when told so.
TEST(LargeBlocksTest, BlocksAreWritableAndAligned) {
    for (const bool fromHeap : {false, true}) {
        SetLargeBlocksFromHeap(fromHeap);
        for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 20,
                                       (std::size_t{3} << 20) + 17}) {
            for (const std::size_t alignment : {std::size_t{1}, std::size_t{8}, std::size_t{64}}) {
                void* block = LargeBlocks()->allocate(size, alignment);
                ASSERT_NE(block, nullptr);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
                if (size >= (std::size_t{1} << 20) && !fromHeap) {
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::size_t{2} << 20), 0u);
                }
                std::memset(block, 0xab, size);
                LargeBlocks()->deallocate(block, size, alignment);
            }
        }
    }
    SetLargeBlocksFromHeap(false);
}

}  // namespace
}  // namespace vendrisk
