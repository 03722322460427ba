#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vendrisk {

// The program's general failure type: every failure of our platform layers derives from it and
// carries a message text meant for the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A damaged or unknown component stream, or a property the component does not have.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A stored form that cannot be written: a name the stream and the text form cannot spell.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list's range.
class EListError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vendrisk
