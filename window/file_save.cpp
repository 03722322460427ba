#include "window/file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

namespace vendrisk {

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view name, int error) {
    throw EInOutError(std::string(what) + " \"" + std::string(name) +
                      "\": " + std::strerror(error));
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    // Closes now and reports the failure of the close (a late write error shows up there).
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// A hidden name of fixed length, so that it is valid whatever the length of the target's name.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    std::mt19937_64 mix(seed ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter++);
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = ".vendrisk-";
    for (int i = 0; i < 16; ++i) {
        name += hex[mix() & 15U];
    }
    return name + ".part";
}

void WriteAll(int fd, std::string_view content, std::string_view name) {
    constexpr std::size_t kMaxWrite = 1 << 30;  // Linux writes at most ~2 GB at once
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), std::min(content.size(), kMaxWrite));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot write", name, errno);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void SaveFileReplacing(const std::string& directory, std::string_view fileName,
                       std::string_view content) {
    if (!IsPlainFileName(fileName)) {
        throw EInOutError("Not a plain file name: \"" + std::string(fileName) + "\"");
    }
    const FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) {
        Fail("Cannot open the directory", directory, errno);
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName();
        fd = ::openat(dir.Get(), temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            Fail("Cannot create a file in", directory, errno);
        }
    }
    if (fd < 0) {
        Fail("Cannot create a file in", directory, EEXIST);
    }

    FileDescriptor file(fd);
    try {
        WriteAll(file.Get(), content, fileName);
        if (::fsync(file.Get()) != 0) {
            Fail("Cannot write", fileName, errno);
        }
        if (file.Close() != 0) {
            Fail("Cannot write", fileName, errno);
        }
        const std::string target(fileName);
        if (::renameat(dir.Get(), temporary.c_str(), dir.Get(), target.c_str()) != 0) {
            Fail("Cannot replace", fileName, errno);
        }
    } catch (...) {
        if (file.Get() >= 0) {
            file.Close();
        }
        ::unlinkat(dir.Get(), temporary.c_str(), 0);
        throw;
    }
    (void)::fsync(
        dir.Get());  // makes the rename itself durable; some file systems cannot, which is fine
}

}  // namespace vendrisk
