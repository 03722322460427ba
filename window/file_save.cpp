#include "window/file_save.h"

#include <fcntl.h>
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

// A hidden name of fixed length, valid whatever the length of the target's name.
std::string TemporaryName() {
    static std::atomic<std::uint64_t> counter{0};
    static const std::uint64_t seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                      static_cast<std::uint64_t>(::getpid());
    std::mt19937_64 mix(seed + counter++);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = ".vendrisk-";
    for (int i = 0; i < 16; ++i) {
        name += kHex[mix() & 15U];
    }
    return name + ".part";
}

// Writeback is started every so often while the content arrives, so the sync at the end has
// little left to wait for.
constexpr std::int64_t kFlushStep = 16 << 20;

}  // namespace

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

ReplacingFileStream::ReplacingFileStream(const std::string& directory, std::string_view fileName)
    : fileName_(fileName) {
    if (!IsPlainFileName(fileName)) {
        throw EInOutError("Not a plain file name: \"" + fileName_ + "\"");
    }
    directory_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) {
        Fail("Cannot open the directory", directory, errno);
    }
    for (int attempt = 0; attempt < 100 && file_ < 0; ++attempt) {
        temporaryName_ = TemporaryName();
        // 0666: the usual permissions of a new file, as the user's umask makes them.
        file_ = ::openat(directory_, temporaryName_.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file_ < 0 && errno != EEXIST) {
            const int error = errno;
            ::close(directory_);
            Fail("Cannot create a file in", directory, error);
        }
    }
    if (file_ < 0) {
        ::close(directory_);
        Fail("Cannot create a file in", directory, EEXIST);
    }
}

ReplacingFileStream::~ReplacingFileStream() {
    Discard();
    if (directory_ >= 0) {
        ::close(directory_);
    }
}

void ReplacingFileStream::Discard() noexcept {
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
        ::unlinkat(directory_, temporaryName_.c_str(), 0);
    }
}

void ReplacingFileStream::Write(const void* data, std::size_t count) {
    if (file_ < 0) {
        throw EInOutError("The file \"" + fileName_ + "\" is already closed");
    }
    const char* bytes = static_cast<const char*>(data);
    constexpr std::size_t kMaxWrite = 1 << 30;  // Linux writes at most ~2 GB at once
    while (count > 0) {
        const ssize_t done = ::write(file_, bytes, std::min(count, kMaxWrite));
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot write", fileName_, errno);
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
        written_ += done;
    }
    if (written_ - flushedUpTo_ >= kFlushStep) {
        // Only a head start for the disk: a failure here shows again at the final sync.
        (void)::sync_file_range(file_, flushedUpTo_, written_ - flushedUpTo_,
                                SYNC_FILE_RANGE_WRITE);
        flushedUpTo_ = written_;
    }
}

void ReplacingFileStream::Commit() {
    if (file_ < 0) {
        throw EInOutError("The file \"" + fileName_ + "\" is already closed");
    }
    int error = ::fsync(file_) == 0 ? 0 : errno;
    const int closing = file_;
    file_ = -1;
    if (::close(closing) != 0 && error == 0) {
        error = errno;  // a late write error shows up here
    }
    if (error == 0 &&
        ::renameat(directory_, temporaryName_.c_str(), directory_, fileName_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(directory_, temporaryName_.c_str(), 0);
        Fail("Cannot save", fileName_, error);
    }
    (void)::fsync(directory_);  // makes the rename itself durable; some file systems cannot
}

}  // namespace vendrisk
