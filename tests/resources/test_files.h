#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisk::testing {

// The whole file as bytes; throws when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Runs a program with the given arguments (the first one names the program) and returns its exit
// status, or -1 when it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& arguments);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Little-endian fields, as the ICO and .res formats lay them out; throw past the end.
std::uint16_t ReadU16(std::string_view bytes, std::size_t offset);
std::uint32_t ReadU32(std::string_view bytes, std::size_t offset);

}  // namespace vendrisk::testing
