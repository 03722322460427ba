#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vendrisk {

// Owns one file descriptor and closes it when it goes, so a step that throws between the open and
// the close leaks nothing. -1 stands for "none".
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const noexcept { return fd_; }
    bool Valid() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int Release() noexcept { return std::exchange(fd_, -1); }
    // Closes the descriptor held (its error is lost: use Close() where it counts) and takes `fd`.
    void Reset(int fd = -1) noexcept {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    // Closes the descriptor held and returns 0, or the error of the close (a late write error
    // shows up there).
    int Close() noexcept {
        if (fd_ < 0) {
            return 0;
        }
        const int result = ::close(Release());
        return result == 0 ? 0 : errno;
    }

private:
    int fd_ = -1;
};

}  // namespace vendrisk
