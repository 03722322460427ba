#pragma once

#include <cstdint>
#include <string>

#include "classes/object.h"

namespace vendrisk {

// A sink of bytes. The HTTP component writes a response into one.
class TStream : public TObject {
public:
    virtual void Write(const void* data, std::size_t count) = 0;
    // A hint that about `count` more bytes will follow, so a growable stream can size itself once.
    virtual void Reserve(std::int64_t count) { (void)count; }
};

// A growable in-memory byte buffer.
class TMemoryStream : public TStream {
public:
    void Write(const void* data, std::size_t count) override;
    void Reserve(std::int64_t count) override;

    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    const std::string& Bytes() const { return bytes_; }
    // Empties the stream and gives its memory back.
    void Clear();
    // Empties the stream but keeps its memory for the next content.
    void Empty();

private:
    std::string bytes_;
};

}  // namespace vendrisk
