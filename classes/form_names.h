#pragma once

#include <string_view>

namespace vendrisk {

// The spelling rules of names in a stored form. The binary stream and the text form accept the
// same names, so every stream that reads back can also be shown as text and compiled again.

// A Pascal identifier: a letter or "_", then letters, digits or "_". "object" and "end" are
// excluded, since the text form uses them to open and close objects.
bool IsFormIdent(std::string_view name);
// A property name: identifiers joined by dots ("Request.Accept").
bool IsFormPropertyName(std::string_view name);
// "True" or "False" in any case: the text form reads these as booleans, never as identifiers.
bool IsBooleanWord(std::string_view name);

}  // namespace vendrisk
