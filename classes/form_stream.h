#pragma once

#include <string>
#include <string_view>

#include "classes/stored_object.h"

namespace vendrisk {

// The binary component stream: the stored layout that the program builds its windows from.
// The encoding is described at the top of form_stream_writer.cpp.

// The stream of a stored object. Deterministic: the same object gives the same bytes. Raises
// EWriteError for a class, object, property, identifier or set member name that is not a valid
// name (see form_names.h).
std::string WriteFormStream(const TStoredObject& root);

// The stored object of a stream. A damaged stream (truncated, unknown tag, a length past the end,
// nesting too deep, bytes after the root, an encoding the writer would not produce) raises
// EReadError; the reader never reads outside `bytes`.
TStoredObject ReadFormStream(std::string_view bytes);

// How deep objects may be stored inside each other; deeper streams are refused as damaged.
inline constexpr int kMaxFormNesting = 64;

// The four bytes every stream begins with.
inline constexpr std::string_view kFormSignature = "TPF0";

}  // namespace vendrisk
