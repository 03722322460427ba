/*
 * Decodes the binary component stream into a TStoredObject tree by recursive descent: Read checks
 * the signature, Object reads names, properties and children, and Value dispatches on each tag
 * byte. All steps move one cursor, pos_, over the borrowed bytes_, so the input must outlive the
 * reader. Every spelling the writer would not produce, such as a longer length or integer or an
 * invalid name, is refused, which leaves one stream per object.
 */
#include <cstdint>
#include <string>

#include "classes/exception.h"
#include "classes/form_names.h"
#include "classes/form_stream.h"
#include "classes/form_stream_codes.h"

namespace vendrisk {

namespace {

using namespace form_stream;

// Reads the stream described in form_stream_writer.cpp. Every read checks the bytes left first,
// and nesting is bounded, so no input makes it read outside the buffer or exhaust the stack.
class StreamReader {
public:
    explicit StreamReader(std::string_view bytes) : bytes_(bytes) {}

    TStoredObject Read() {
        if (bytes_.substr(0, kFormSignature.size()) != kFormSignature) {
            throw EReadError("Not a form stream: it does not begin with TPF0");
        }
        pos_ = kFormSignature.size();
        TStoredObject root = Object(1);
        // A complete root followed by anything else is still refused.
        if (pos_ != bytes_.size()) {
            Fail("unexpected bytes after the root object");
        }
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        // Some callers rewind pos_ to where the bad item began before calling, so the offset
        // points at that item.
        throw EReadError("Damaged form stream at byte " + std::to_string(pos_) + ": " + what);
    }

    std::size_t Left() const { return bytes_.size() - pos_; }

    std::uint8_t Byte() {
        if (Left() < 1) {
            Fail("unexpected end of the stream");
        }
        return static_cast<std::uint8_t>(bytes_[pos_++]);
    }

    std::uint8_t PeekByte() {
        if (Left() < 1) {
            Fail("unexpected end of the stream");
        }
        return static_cast<std::uint8_t>(bytes_[pos_]);
    }

    std::size_t Length() {
        std::uint64_t n = 0;
        // At most five bytes are read (shifts 0 to 28); a continuation bit on the fifth fails.
        // Example: 0xAC 0x02 gives 0x2C | 2 << 7 = 300.
        for (int shift = 0;; shift += 7) {
            std::uint8_t b = Byte();
            n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                // A final zero byte after the first adds nothing, so zero written as 0x80 0x00 is
                // refused as overlong.
                if (b == 0 && shift > 0) {
                    Fail("length written with more bytes than needed");
                }
                break;
            }
            if (shift >= 28) {
                Fail("length too long");
            }
        }
        // Checked against the bytes left, so Bytes can take its substring without another bound
        // check.
        if (n > Left()) {
            Fail("length " + std::to_string(n) + " runs past the end of the stream");
        }
        return static_cast<std::size_t>(n);
    }

    std::string Bytes() {
        std::size_t n = Length();
        std::string s(bytes_.substr(pos_, n));
        pos_ += n;
        return s;
    }

    std::string Name(bool (*valid)(std::string_view), const char* what) {
        std::size_t start = pos_;
        std::string name = Bytes();
        if (!valid(name)) {
            pos_ = start;
            Fail(std::string("invalid ") + what);
        }
        return name;
    }

    std::int64_t LittleEndian(std::size_t size) {
        if (Left() < size) {
            Fail("unexpected end of the stream");
        }
        std::uint64_t u = 0;
        for (std::size_t i = 0; i < size; ++i) {
            u |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
        }
        pos_ += size;
        // Sign-extend from the stored width.
        if (size < 8) {
            // Example for size 2: bytes 0xFF 0xFF give u = 0xFFFF and sign = 0x8000; 0x7FFF minus
            // 0x8000 wraps to -1.
            std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
            u = (u ^ sign) - sign;
        }
        return static_cast<std::int64_t>(u);
    }

    std::int64_t Integer(std::size_t size) {
        std::size_t start = pos_;
        std::int64_t v = LittleEndian(size);
        if (size == 1) {
            return v;
        }
        // Example: a 2-byte value must lie outside -128..127, which the 1-byte tag would have
        // held; for size 4 the bound is 32768, for size 8 it is 2^31.
        std::int64_t limit = std::int64_t{1} << (4 * size - 1);  // what half the width holds
        if (v >= -limit && v < limit) {
            pos_ = start;
            Fail("integer written with more bytes than needed");
        }
        return v;
    }

    TPropertyValue Value() {
        std::size_t start = pos_;
        switch (Byte()) {
            case kInt8:
                return Integer(1);
            case kInt16:
                return Integer(2);
            case kInt32:
                return Integer(4);
            case kInt64:
                return Integer(8);
            case kFalse:
                return false;
            case kTrue:
                return true;
            case kString:
                return Bytes();
            case kIdent: {
                std::string name = Name(IsFormIdent, "identifier");
                if (IsBooleanWord(name)) {
                    Fail("identifier " + name + " is reserved for booleans");
                }
                return TIdent{std::move(name)};
            }
            case kSet: {
                TSetValue set;
                // A zero byte where a member's length would start ends the set.
                while (PeekByte() != 0) {
                    set.Members.push_back(Name(IsFormIdent, "set member"));
                }
                // Steps over the terminator that PeekByte has already shown is there.
                ++pos_;
                return set;
            }
            default:
                // Rewinds so the message reports the tag's offset and shows the tag byte itself.
                pos_ = start;
                Fail("unknown value tag " +
                     std::to_string(static_cast<std::uint8_t>(bytes_[pos_])));
        }
    }

    TStoredObject Object(int depth) {
        // Bounds recursion for any input; the root is depth 1.
        if (depth > kMaxFormNesting) {
            Fail("objects nested deeper than " + std::to_string(kMaxFormNesting) + " levels");
        }
        TStoredObject object;
        // The class name comes before the object name here, the reverse of the text form's header.
        object.ClassName = Name(IsFormIdent, "class name");
        object.Name = Name(IsFormIdent, "object name");
        while (PeekByte() != 0) {
            std::string name = Name(IsFormPropertyName, "property name");
            object.Properties.emplace_back(std::move(name), Value());
        }
        ++pos_;
        while (PeekByte() != 0) {
            object.Children.push_back(Object(depth + 1));
        }
        ++pos_;
        return object;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

TStoredObject ReadFormStream(std::string_view bytes) {
    return StreamReader(bytes).Read();
}

}  // namespace vendrisk
