#pragma once

#include <cstdint>

namespace vendrisk::form_stream {

// Value tags of the binary component stream (see form_stream_writer.cpp).
enum Tag : std::uint8_t {
    kInt8 = 0x01,
    kInt16 = 0x02,
    kInt32 = 0x03,
    kInt64 = 0x04,
    kFalse = 0x05,
    kTrue = 0x06,
    kString = 0x07,
    kIdent = 0x08,
    kSet = 0x09,
};

}  // namespace vendrisk::form_stream
