#include "core/large_blocks.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace vendrisk {
namespace {

constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedSize(std::size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

std::atomic<bool> largeBlocksFromHeap{false};

bool MapsBlock(std::size_t bytes, std::size_t alignment) {
    return bytes >= kLargeBlock && alignment <= kHugePage && !largeBlocksFromHeap.load();
}

// The blocks given out mapped, so that each is freed the way it was taken even when the choice
// between heap and mapping changes while it lives.
class MappedBlocks {
public:
    void Add(void* block) {
        const std::lock_guard lock(mutex_);
        blocks_.insert(block);
    }
    bool Remove(void* block) {
        const std::lock_guard lock(mutex_);
        return blocks_.erase(block) != 0;
    }

private:
    std::mutex mutex_;
    std::unordered_set<void*> blocks_;
};

// Freed mapped blocks kept for the next scan, up to a limit, without their pages: those go back
// at once (pages given back lazily would still count as the program's memory until the system
// takes them, on top of what the scan takes next). A block used again needs no new mapping and
// is still aligned for huge pages.
class FreedBlocks {
public:
    void* Take(std::size_t size) {
        const std::lock_guard lock(mutex_);
        for (auto at = blocks_.begin(); at != blocks_.end(); ++at) {
            if (at->size == size) {
                void* block = at->block;
                kept_ -= size;
                blocks_.erase(at);
                return block;
            }
        }
        return nullptr;
    }
    bool Keep(void* block, std::size_t size) {
        const std::lock_guard lock(mutex_);
        if (kept_ + size > kLimit) {
            return false;
        }
        ::madvise(block, size, MADV_DONTNEED);
        blocks_.push_back({block, size});
        kept_ += size;
        return true;
    }

private:
    static constexpr std::size_t kLimit = std::size_t{128} << 20;
    struct Block {
        void* block;
        std::size_t size;
    };
    std::mutex mutex_;
    std::vector<Block> blocks_;
    std::size_t kept_ = 0;
};

class LargeBlockResource : public std::pmr::memory_resource {
private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        if (!MapsBlock(bytes, alignment)) {
            return ::operator new(bytes, std::align_val_t(alignment));
        }
        const std::size_t size = MappedSize(bytes);
        void* block = Map(size);
        try {
            mapped_.Add(block);
        } catch (...) {
            ::munmap(block, size);
            throw;
        }
        return block;
    }

    void* Map(std::size_t size) {
        if (void* block = freed_.Take(size)) {
            return block;
        }
        // Mapped one huge page longer, then cut to a start on a huge-page boundary.
        void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start) {
            ::munmap(mapped, aligned - start);
        }
        const std::uintptr_t end = aligned + size;
        const std::uintptr_t mappedEnd = start + size + kHugePage;
        if (mappedEnd > end) {
            ::munmap(reinterpret_cast<void*>(end), mappedEnd - end);
        }
#ifdef MADV_HUGEPAGE
        ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // only a hint
#endif
        return reinterpret_cast<void*>(aligned);
    }

    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
        if (!mapped_.Remove(block)) {
            // Unsized: clang declares the sized form only with -fsized-deallocation.
            ::operator delete(block, std::align_val_t(alignment));
            return;
        }
        if (!freed_.Keep(block, MappedSize(bytes))) {
            ::munmap(block, MappedSize(bytes));
        }
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    FreedBlocks freed_;
    MappedBlocks mapped_;
};

// The scan's other large blocks (the list's text and indexes) come from the heap. Its threshold
// for mapping a block on its own rises to the size of each mapped block freed, so that after one
// scan the next one's blocks would be carved from the heap, and stay there when freed. A fixed
// threshold maps every large block and gives it back when freed.
void FixHeapMappingThreshold() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock));
#endif
}

}  // namespace

std::pmr::memory_resource* LargeBlocks() {
    static LargeBlockResource resource;
    static const bool fixed = (FixHeapMappingThreshold(), true);
    (void)fixed;
    return &resource;
}

void SetLargeBlocksFromHeap(bool fromHeap) {
    largeBlocksFromHeap = fromHeap;
}

}  // namespace vendrisk
