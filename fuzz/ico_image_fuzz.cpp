// Feeds arbitrary bytes to the ICO reader: it must not read out of bounds, and every picture it
// gives must hold exactly its width times its height in pixels, at a size an icon can have.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "resources/ico_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const vendrisk::IcoImage& image : vendrisk::DecodeIco(bytes)) {
        if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256 ||
            image.argb.size() !=
                static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
            std::abort();
        }
    }
    return 0;
}
