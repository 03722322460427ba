#pragma once

#include <string>
#include <string_view>

#include "classes/exception.h"

namespace vendrisk {

// A file could not be written (or its name was refused).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// True when `name` can only name an entry directly inside a directory: not empty, not "." or "..",
// no "/" and no NUL. A backslash is an ordinary character of a file name here.
bool IsPlainFileName(std::string_view name);

// Saves `content` as the file `fileName` in `directory`, replacing a file of that name.
// The content goes to a temporary file in the same directory, which is synced and then renamed
// over the target: the target holds either its old content or the whole new one, never a part,
// and a symbolic link of that name is replaced rather than written through. Raises EInOutError
// when the name is not a plain file name or anything fails; the temporary file is removed then.
void SaveFileReplacing(const std::string& directory, std::string_view fileName,
                       std::string_view content);

}  // namespace vendrisk
