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

// Runs `attempt` with fresh temporary names until one is not taken yet and returns that name.
// `attempt` returns false with errno set when it fails; any error but EEXIST ends the search.
template <typename Attempt>
std::string TakeFreshName(Attempt attempt, std::string_view what, std::string_view name) {
    for (int tries = 0; tries < 100; ++tries) {
        std::string candidate = TemporaryName();
        if (attempt(candidate)) {
            return candidate;
        }
        if (errno != EEXIST) {
            Fail(what, name, errno);
        }
    }
    Fail(what, name, EEXIST);
}

// How a file system (or an older kernel) says that it cannot make a file without a name.
bool RefusesUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Writeback is started every so often while the content arrives, so the sync at the end has
// little left to wait for.
constexpr std::int64_t kFlushStep = 16 << 20;

}  // namespace

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

ReplacingFileStream::ReplacingFileStream(const std::string& directory, std::string_view fileName,
                                         TemporaryFile temporary)
    : fileName_(fileName) {
    if (!IsPlainFileName(fileName)) {
        throw EInOutError("Not a plain file name: \"" + fileName_ + "\"");
    }
    directory_.Reset(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory_.Valid()) {
        Fail("Cannot open the directory", directory, errno);
    }
    // 0666: the usual permissions of a new file, as the user's umask makes them.
    if (temporary == TemporaryFile::UnnamedIfPossible) {
        file_.Reset(::openat(directory_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (!file_.Valid() && !RefusesUnnamedFiles(errno)) {
            Fail("Cannot create a file in", directory, errno);
        }
    }
    if (!file_.Valid()) {
        temporaryName_ = TakeFreshName(
            [this](const std::string& name) {
                file_.Reset(::openat(directory_.Get(), name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
                return file_.Valid();
            },
            "Cannot create a file in", directory);
    }
    try {
        struct stat created {};
        if (::fstat(file_.Get(), &created) != 0) {
            Fail("Cannot create a file in", directory, errno);
        }
        newFileMode_ = created.st_mode & 0777;
        // While it has a name, a part of what may become a private file is the owner's alone.
        if (!temporaryName_.empty() && ::fchmod(file_.Get(), newFileMode_ & S_IRWXU) != 0) {
            Fail("Cannot create a file in", directory, errno);
        }
        block_.reserve(kBlockSize);
    } catch (...) {
        Discard();
        throw;
    }
}

ReplacingFileStream::~ReplacingFileStream() {
    Discard();
}

void ReplacingFileStream::Discard() noexcept {
    file_.Reset();
    if (!temporaryName_.empty()) {
        ::unlinkat(directory_.Get(), temporaryName_.c_str(), 0);
        temporaryName_.clear();
    }
    std::vector<char>().swap(block_);
}

void ReplacingFileStream::RequireOpen() const {
    if (!file_.Valid()) {
        throw EInOutError("The file \"" + fileName_ + "\" is already closed");
    }
}

void ReplacingFileStream::Write(const void* data, std::size_t count) {
    RequireOpen();
    const char* bytes = static_cast<const char*>(data);
    try {
        while (count > 0) {
            if (block_.empty() && count >= kBlockSize) {
                WriteOut(bytes, count);  // a whole block or more already: no copy needed
                return;
            }
            const std::size_t taken = std::min(count, kBlockSize - block_.size());
            block_.insert(block_.end(), bytes, bytes + taken);
            bytes += taken;
            count -= taken;
            if (block_.size() == kBlockSize) {
                FlushBlock();
            }
        }
    } catch (...) {
        Discard();  // content with a gap must never become the target's
        throw;
    }
}

void ReplacingFileStream::FlushBlock() {
    WriteOut(block_.data(), block_.size());
    block_.clear();
}

void ReplacingFileStream::WriteOut(const char* bytes, std::size_t count) {
    constexpr std::size_t kMaxWrite = 1 << 30;  // Linux writes at most ~2 GB at once
    while (count > 0) {
        const ssize_t done = ::write(file_.Get(), bytes, std::min(count, kMaxWrite));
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
        (void)::sync_file_range(file_.Get(), flushedUpTo_, written_ - flushedUpTo_,
                                SYNC_FILE_RANGE_WRITE);
        flushedUpTo_ = written_;
    }
}

void ReplacingFileStream::Commit() {
    RequireOpen();
    try {
        FlushBlock();
        TakeOverAccess();
        if (::fsync(file_.Get()) != 0) {
            Fail("Cannot save", fileName_, errno);
        }
        GiveName();
        if (const int error = file_.Close(); error != 0) {
            Fail("Cannot save", fileName_, error);  // a late write error shows up here
        }
        if (::renameat(directory_.Get(), temporaryName_.c_str(), directory_.Get(),
                       fileName_.c_str()) != 0) {
            Fail("Cannot save", fileName_, errno);
        }
    } catch (...) {
        Discard();
        throw;
    }
    temporaryName_.clear();
    std::vector<char>().swap(block_);
    (void)::fsync(directory_.Get());  // makes the rename itself durable; some file systems cannot
}

// Replacing a file must not change who may read it: a regular file in the target's place lends
// the new one its permission bits and its group. Anything else there (nothing, a symbolic link)
// leaves the new file as it was created.
void ReplacingFileStream::TakeOverAccess() {
    mode_t mode = newFileMode_;
    struct stat target {};
    if (::fstatat(directory_.Get(), fileName_.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(target.st_mode)) {
        mode = target.st_mode & 0777;
        // Only a group the user belongs to can be given; otherwise the user's own stays.
        if (::fchown(file_.Get(), static_cast<uid_t>(-1), target.st_gid) != 0 && errno != EPERM) {
            Fail("Cannot save", fileName_, errno);
        }
    }
    if (::fchmod(file_.Get(), mode) != 0) {
        Fail("Cannot save", fileName_, errno);
    }
}

// An unnamed file gets a hidden name only now that it is complete and on the disk; the rename that
// follows puts it in the target's place at once.
void ReplacingFileStream::GiveName() {
    if (!temporaryName_.empty()) {
        return;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
    temporaryName_ = TakeFreshName(
        [this, &self](const std::string& name) {
            if (::linkat(AT_FDCWD, self.c_str(), directory_.Get(), name.c_str(),
                         AT_SYMLINK_FOLLOW) == 0) {
                return true;
            }
            // Without /proc: the descriptor itself, which older kernels allow only to root.
            return errno == ENOENT &&
                   ::linkat(file_.Get(), "", directory_.Get(), name.c_str(), AT_EMPTY_PATH) == 0;
        },
        "Cannot save", fileName_);
}

}  // namespace vendrisk
