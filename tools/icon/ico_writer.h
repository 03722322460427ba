#pragma once

#include <string>

#include "tools/icon/canvas.h"

namespace vendrisk {

// Encodes the picture as an ICO file holding one uncompressed 16-bit bitmap: colours in 5 bits
// each of red, green and blue, rows bottom first, and an all-zero mask, so every pixel is opaque.
// The directory entry names 15 bits per pixel, the number of bits that carry colour.
std::string EncodeIco(const Canvas& picture);

// The size of the directory in front of the image: the file's bytes from here on are the image.
constexpr std::size_t kIcoImageOffset = 22;

}  // namespace vendrisk
