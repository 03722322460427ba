// What a failure says in a message box: our messages as they are, the library's as a sentence.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "classes/exception.h"
#include "classes/failure_text.h"

namespace vendrisk {
namespace {

// One way to fail: fail raises, and shown is the exact text FailureText must give for what was
// caught.
struct FailureCase {
    const char* name;
    std::function<void()> fail;
    std::string shown;
};

// std::length_error appears twice. Raised by reserve, it gives a fixed sentence; raised with a
// sentence of ours, it keeps that sentence. The exception type alone therefore does not choose the
// text.
TEST(FailureText, SaysWhatHappenedInASentence) {
    const std::vector<FailureCase> cases{
        {"own failure", [] { throw Exception("Connection refused by example.com:80"); },
         "Connection refused by example.com:80"},
        {"own failure without a space", [] { throw EReadError("Unknown"); }, "Unknown"},
        {"memory", [] { throw std::bad_alloc(); }, "There is not enough memory for this."},
        {"string too long", [] { std::string().reserve(std::string().max_size() + 1); },
         "The data is too large to be handled."},
        {"out of range from the library", [] { (void)std::string("ab").substr(5); },
         "An unexpected error occurred."},
        {"a sentence of ours in a standard type",
         [] { throw std::length_error("Link too long to sort"); }, "Link too long to sort"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.fail();
            // Reached only when a case returns without raising, since every case is expected to
            // raise a std::exception.
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& failure) {
            EXPECT_EQ(FailureText(failure), c.shown);
        }
    }
}

}  // namespace
}  // namespace vendrisk
