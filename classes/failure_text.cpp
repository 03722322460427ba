#include "classes/failure_text.h"

#include <new>
#include <stdexcept>
#include <string_view>

#include "classes/exception.h"

namespace vendrisk {

namespace {

// The standard library's own texts name a class or a function ("std::bad_alloc",
// "basic_string::_M_create", "vector::reserve"); a text of ours is a sentence.
bool IsSentence(std::string_view text) {
    return text.find(' ') != std::string_view::npos && text.find("::") == std::string_view::npos;
}

}  // namespace

std::string FailureText(const std::exception& failure) {
    if (const auto* own = dynamic_cast<const Exception*>(&failure)) {
        return own->Message();
    }
    if (IsSentence(failure.what())) {
        return failure.what();
    }
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return "There is not enough memory for this.";
    }
    if (dynamic_cast<const std::length_error*>(&failure) != nullptr) {
        return "The data is too large to be handled.";
    }
    return kUnknownFailureMessage;
}

}  // namespace vendrisk
