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

// A large block freed is used again for the next one of its size, and is whole and writable.
TEST(LargeBlocksTest, AFreedBlockServesTheNextOfItsSize) {
    constexpr std::size_t kSize = (std::size_t{37} << 20) + 5;  // a size nothing else asks for
    void* first = LargeBlocks()->allocate(kSize, 8);
    std::memset(first, 1, kSize);
    LargeBlocks()->deallocate(first, kSize, 8);
    void* second = LargeBlocks()->allocate(kSize, 8);
    EXPECT_EQ(second, first);
    std::memset(second, 2, kSize);
    EXPECT_EQ(static_cast<unsigned char*>(second)[kSize - 1], 2);
    LargeBlocks()->deallocate(second, kSize, 8);
}

}  // namespace
}  // namespace vendrisk
