/*
 * Keeps a memory stream's bytes in one string that each write appends to; Reserve only sizes its
 * capacity.
 */
#include "classes/stream.h"

namespace vendrisk {

void TMemoryStream::Write(const void* data, std::size_t count) {
    bytes_.append(static_cast<const char*>(data), count);
}

void TMemoryStream::Reserve(std::int64_t count) {
    // A hint of zero, below zero or beyond the string's remaining room is ignored.
    if (count <= 0 || static_cast<std::uint64_t>(count) > bytes_.max_size() - bytes_.size()) {
        return;
    }
    bytes_.reserve(bytes_.size() + static_cast<std::size_t>(count));
}

void TMemoryStream::Clear() {
    std::string().swap(bytes_);
}

void TMemoryStream::Empty() {
    bytes_.clear();
}

}  // namespace vendrisk
