#pragma once

#include <exception>
#include <string>

namespace vendrisk {

// What a failure shows that says nothing a user could read.
inline constexpr const char* kUnknownFailureMessage = "An unexpected error occurred.";

// What a failure says to the user: the message of our own failures, and a plain sentence for
// the library's (std::bad_alloc would otherwise reach a message box as "std::bad_alloc").
std::string FailureText(const std::exception& failure);

}  // namespace vendrisk
