// Draws the application icon and writes it out for the build:
//   icon_generator <icon.ico> <image.bin> <pieces.cpp>
// icon.ico is the complete ICO file, image.bin its image alone (what a Windows icon resource
// holds) and pieces.cpp the ICO file in the pieces that the main program registers.

#include <array>
#include <cstddef>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/icon/ico_writer.h"
#include "tools/icon/picture.h"
#include "tools/icon/pieces_source.h"

namespace vendrisk {
namespace {

constexpr int kIconWidth = 104;
constexpr int kIconHeight = 111;

// The registration takes the icon in these pieces, joined in this order.
constexpr std::array<std::size_t, 15> kPieceSizes = {2729, 1673, 1431, 1446, 1427, 1452, 1596, 1719,
                                                     1534, 1417, 2222, 2013, 1429, 1850, 988};

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

int Run(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: icon_generator <icon.ico> <image.bin> <pieces.cpp>\n";
        return 2;
    }
    const std::string ico = EncodeIco(DrawLinkGrabberIcon(kIconWidth, kIconHeight));
    WriteFile(argv[1], ico);
    WriteFile(argv[2], std::string_view(ico).substr(kIcoImageOffset));
    WriteFile(argv[3], PiecesSource(ico, kPieceSizes, "MainIconPieces", "resources/main_icon.h"));
    return 0;
}

}  // namespace
}  // namespace vendrisk

int main(int argc, char** argv) {
    try {
        return vendrisk::Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "icon_generator: " << e.what() << '\n';
        return 1;
    }
}
