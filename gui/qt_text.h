#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vendrisk {

// The texts of our controls are UTF-8; Qt's are UTF-16. Bytes that are not valid UTF-8 show as
// the replacement character.
inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vendrisk
