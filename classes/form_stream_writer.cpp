// The binary component stream, byte by byte. Integers are little-endian.
//
//   stream   = "TPF0" object
//   object   = name(class) name(object) property* 0x00 object* 0x00
//   property = name(property) value
//   name     = length bytes            class, object, property, identifier and set member names
//   length   = unsigned LEB128: 7 bits a byte, low bits first, the top bit set on all but the
//              last byte; one byte below 128, two below 16,384, three below 2,097,152
//   value    = 0x01 int8 | 0x02 int16 | 0x03 int32 | 0x04 int64  (the smallest that holds it)
//            | 0x05                     False
//            | 0x06                     True
//            | 0x07 length bytes        string (UTF-8 bytes, any byte allowed)
//            | 0x08 length bytes        identifier
//            | 0x09 name* 0x00          set
//
// Names are never empty, so a 0x00 where a property name or a class name would start ends the
// property list or the child list. Sizes therefore add up simply: "Caption = 'Vendrisk'" takes
// 1 + 7 (name) + 1 (tag) + 1 + 8 (string) = 18 bytes; "Left = 345" takes 1 + 4 + 1 + 2 = 8 bytes;
// an object adds 1 + class + 1 + name + 2 terminators. The reader refuses every other spelling
// (a longer integer or length than needed), so a stream has exactly one form.

#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>

#include "classes/exception.h"
#include "classes/form_names.h"
#include "classes/form_stream.h"
#include "classes/form_stream_codes.h"

namespace vendrisk {

namespace {

using namespace form_stream;

class StreamWriter {
public:
    std::string Take() { return std::move(out_); }

    void Object(const TStoredObject& object, int depth) {
        if (depth > kMaxFormNesting) {
            throw EWriteError("Objects nested deeper than " + std::to_string(kMaxFormNesting) +
                              " levels");
        }
        Name(object.ClassName, IsFormIdent, "class name");
        Name(object.Name, IsFormIdent, "object name");
        for (const auto& [name, value] : object.Properties) {
            Name(name, IsFormPropertyName, "property name");
            Value(value);
        }
        out_.push_back('\0');
        for (const TStoredObject& child : object.Children) {
            Object(child, depth + 1);
        }
        out_.push_back('\0');
    }

    void Signature() { out_.append(kFormSignature); }

private:
    void Byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }

    void Length(std::size_t n) {
        while (n >= 0x80) {
            Byte(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        Byte(static_cast<std::uint8_t>(n));
    }

    void Bytes(std::string_view s) {
        Length(s.size());
        out_.append(s);
    }

    void Name(std::string_view name, bool (*valid)(std::string_view), const char* what) {
        if (!valid(name)) {
            throw EWriteError(std::string("Invalid ") + what + " '" + std::string(name) + "'");
        }
        Bytes(name);
    }

    template <typename T>
    void LittleEndian(std::int64_t v) {
        auto u = static_cast<std::uint64_t>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            Byte(static_cast<std::uint8_t>(u >> (8 * i)));
        }
    }

    template <typename T>
    static bool Fits(std::int64_t v) {
        return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
    }

    void Integer(std::int64_t v) {
        if (Fits<std::int8_t>(v)) {
            Byte(kInt8);
            LittleEndian<std::int8_t>(v);
        } else if (Fits<std::int16_t>(v)) {
            Byte(kInt16);
            LittleEndian<std::int16_t>(v);
        } else if (Fits<std::int32_t>(v)) {
            Byte(kInt32);
            LittleEndian<std::int32_t>(v);
        } else {
            Byte(kInt64);
            LittleEndian<std::int64_t>(v);
        }
    }

    void Value(const TPropertyValue& value) {
        std::visit(
            [this](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int64_t>) {
                    Integer(v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    Byte(v ? kTrue : kFalse);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    Byte(kString);
                    Bytes(v);
                } else if constexpr (std::is_same_v<T, TIdent>) {
                    if (IsBooleanWord(v.Name)) {
                        throw EWriteError("Identifier '" + v.Name + "' reads back as a boolean");
                    }
                    Byte(kIdent);
                    Name(v.Name, IsFormIdent, "identifier");
                } else {
                    Byte(kSet);
                    for (const std::string& member : v.Members) {
                        Name(member, IsFormIdent, "set member");
                    }
                    Byte(0);
                }
            },
            value);
    }

    std::string out_;
};

}  // namespace

std::string WriteFormStream(const TStoredObject& root) {
    StreamWriter writer;
    writer.Signature();
    writer.Object(root, 1);
    return writer.Take();
}

}  // namespace vendrisk
