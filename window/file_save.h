#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classes/exception.h"
#include "classes/stream.h"
#include "classes/unique_fd.h"

namespace vendrisk {

// A file could not be written (or its name was refused).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// True when `name` can only name an entry directly inside a directory: not empty, not "." or "..",
// no "/" and no NUL. A backslash is an ordinary character of a file name here.
bool IsPlainFileName(std::string_view name);

// Where the content waits until Commit(): in a file without a name where the file system can make
// one, else in a hidden named file beside the target. `Named` takes the second way everywhere.
enum class TemporaryFile { UnnamedIfPossible, Named };

// The content of one download on its way into the file `fileName` of `directory`.
// It is gathered into blocks and written into a temporary file in that
// directory; Commit() syncs it, gives it the target's access (see Commit) and renames it over the
// target. So the target holds either its old content or the whole new one, never a part, and a
// symbolic link of that name is replaced rather than written through. An unnamed temporary file
// shows nowhere while it fills and leaves nothing behind if the program dies. Destroyed without a
// successful Commit() (a failed fetch or save), it removes the temporary file and leaves the
// target as it was. Memory use stays small however large the content.
class ReplacingFileStream : public TStream {
public:
    // libcurl hands the content over 16 KB at a time; the disk takes it in blocks of this size.
    // Larger blocks measured slower here: the copy into the page cache no longer stays in the
    // processor's cache.
    static constexpr std::size_t kBlockSize = 256 * 1024;

    // Raises EInOutError when the name is not a plain file name or no file can be created there.
    ReplacingFileStream(const std::string& directory, std::string_view fileName,
                        TemporaryFile temporary = TemporaryFile::UnnamedIfPossible);
    ~ReplacingFileStream() override;
    ReplacingFileStream(const ReplacingFileStream&) = delete;
    ReplacingFileStream& operator=(const ReplacingFileStream&) = delete;

    // Raises EInOutError (a full disk, for instance); the temporary file is gone then and the
    // stream takes nothing more. What waits in the block shows its failure at a later Write() or
    // at Commit().
    void Write(const void* data, std::size_t count) override;
    // Makes the written content the target's. A regular file it replaces lends the new one its
    // permission bits and, where the user may set it, its group; a new file gets the usual
    // permissions under the user's umask. Raises EInOutError; the temporary file is gone then.
    void Commit();

private:
    void WriteOut(const char* bytes, std::size_t count);
    void FlushBlock();
    void TakeOverAccess();
    void GiveName();
    void RequireOpen() const;
    void Discard() noexcept;

    std::string fileName_;
    std::string temporaryName_;  // empty while the temporary file has no name
    UniqueFd directory_;
    UniqueFd file_;
    mode_t newFileMode_ = 0;  // what a file created here gets: 0666 under the umask
    std::vector<char> block_;
    std::int64_t written_ = 0;
    std::int64_t flushedUpTo_ = 0;  // what the disk has been asked to take so far
};

}  // namespace vendrisk
