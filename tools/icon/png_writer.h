#pragma once

#include <string>

#include "tools/icon/canvas.h"

namespace vendrisk {

// Encodes the layers' cover of the picture as a PNG file: 8-bit RGBA, the background transparent,
// the image data in stored (uncompressed) deflate blocks, so no compression library is needed.
std::string EncodePng(const Canvas& picture);

}  // namespace vendrisk
