/*
 * Implements the helpers the resource tests share: reading a whole file, running a program and
 * waiting for its exit status, a temporary folder that removes itself, and bounds-checked
 * little-endian reads. RunProgram starts the child with posix_spawnp, so a bare program name is
 * searched on PATH, and the child gets this process's environment.
 */
#include "tests/resources/test_files.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace vendrisk::testing {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The pointers borrow from arguments, which stays alive until the child has been started.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // The spawn call needs a null pointer after the last argument.
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A child ended by a signal also yields -1, the same as a failure to start.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vendrisk-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::uint16_t ReadU16(std::string_view bytes, std::size_t offset) {
    // Testing offset against the size first keeps size minus offset from wrapping.
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        throw std::out_of_range("16-bit field past the end");
    }
    // The low byte comes first, so the bytes 0x48, 0x61 read as 0x6148, which is 24904.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::uint32_t ReadU32(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        throw std::out_of_range("32-bit field past the end");
    }
    return static_cast<std::uint32_t>(ReadU16(bytes, offset)) |
           static_cast<std::uint32_t>(ReadU16(bytes, offset + 2)) << 16;
}

}  // namespace vendrisk::testing
