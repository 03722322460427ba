#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "classes/exception.h"
#include "classes/stream.h"

namespace vendrisk {

// A file could not be written (or its name was refused).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// True when `name` can only name an entry directly inside a directory: not empty, not "." or "..",
// no "/" and no NUL. A backslash is an ordinary character of a file name here.
bool IsPlainFileName(std::string_view name);

// The content of one download on its way into the file `fileName` of `directory`.
// It goes into a hidden temporary file in that directory as it arrives; Commit() syncs it and
// renames it over the target. So the target holds either its old content or the whole new one,
// never a part, and a symbolic link of that name is replaced rather than written through.
// Destroyed without a successful Commit() (a failed fetch or save), it removes the temporary file
// and leaves the target as it was. Memory use stays small however large the content.
class ReplacingFileStream : public TStream {
public:
    // Raises EInOutError when the name is not a plain file name or no file can be created there.
    ReplacingFileStream(const std::string& directory, std::string_view fileName);
    ~ReplacingFileStream() override;
    ReplacingFileStream(const ReplacingFileStream&) = delete;
    ReplacingFileStream& operator=(const ReplacingFileStream&) = delete;

    // Raises EInOutError (a full disk, for instance).
    void Write(const void* data, std::size_t count) override;
    // Makes the written content the target's. Raises EInOutError; the temporary file is gone then.
    void Commit();

private:
    void Discard() noexcept;

    std::string fileName_;
    std::string temporaryName_;
    int directory_ = -1;
    int file_ = -1;
    std::int64_t written_ = 0;
    std::int64_t flushedUpTo_ = 0;  // what the disk has been asked to take so far
};

}  // namespace vendrisk
