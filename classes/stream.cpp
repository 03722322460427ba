#include "classes/stream.h"

#include <sys/mman.h>

#include <cstdint>

namespace vendrisk {

namespace {

// Large buffers ask for huge pages (where the system gives them on request): the first write
// into fresh memory then faults once per 2 MiB instead of once per 4 KiB. Only a hint.
void AdviseHugePages(const std::string& buffer) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (buffer.capacity() < 4 * kHugePage) {
        return;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + buffer.capacity()) & ~(kHugePage - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    (void)buffer;
#endif
}

}  // namespace

void TMemoryStream::Write(const void* data, std::size_t count) {
    const std::size_t capacity = bytes_.capacity();
    bytes_.append(static_cast<const char*>(data), count);
    if (bytes_.capacity() != capacity) {
        AdviseHugePages(bytes_);
    }
}

void TMemoryStream::Reserve(std::int64_t count) {
    if (count <= 0 || static_cast<std::uint64_t>(count) > bytes_.max_size() - bytes_.size()) {
        return;
    }
    const std::size_t capacity = bytes_.capacity();
    bytes_.reserve(bytes_.size() + static_cast<std::size_t>(count));
    if (bytes_.capacity() != capacity) {
        AdviseHugePages(bytes_);
    }
}

void TMemoryStream::Clear() {
    std::string().swap(bytes_);
}

void TMemoryStream::Empty() {
    bytes_.clear();
}

}  // namespace vendrisk
