// Draws the application icon and writes it out for the build:
//   icon_generator <icon.ico> <image.bin> <pieces.cpp>
// icon.ico is the complete ICO file, image.bin its image alone (what a Windows icon resource
// holds) and pieces.cpp the ICO file in the pieces that the main program registers.
//   icon_generator --png <folder> <size>...
// draws the same picture square, <size> pixels wide, into <folder>/<size>.png for each size, with
// the background transparent: the icons a desktop shows for the installed program.

#include <array>
#include <cstddef>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/icon/ico_writer.h"
#include "tools/icon/picture.h"
#include "tools/icon/pieces_source.h"
#include "tools/icon/png_writer.h"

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

// The largest square icon a desktop theme asks for.
constexpr int kLargestSquare = 1024;

int WritePngs(const std::string& folder, const std::vector<std::string>& sizes) {
    for (const std::string& size_text : sizes) {
        std::size_t used = 0;
        int size = 0;
        try {
            size = std::stoi(size_text, &used);
        } catch (const std::logic_error&) {
            used = 0;
        }
        if (used != size_text.size() || size < 1 || size > kLargestSquare) {
            std::cerr << "icon_generator: not an icon size: " << size_text << '\n';
            return 2;
        }
        WriteFile(folder + "/" + size_text + ".png", EncodePng(DrawLinkGrabberIcon(size, size)));
    }
    return 0;
}

int Run(int argc, char** argv) {
    if (argc >= 4 && std::string_view(argv[1]) == "--png") {
        return WritePngs(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    if (argc != 4) {
        std::cerr << "usage: icon_generator <icon.ico> <image.bin> <pieces.cpp>\n"
                     "       icon_generator --png <folder> <size>...\n";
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
