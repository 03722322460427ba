#include "window/progress_text.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <limits>

namespace vendrisk {

namespace {

__extension__ typedef unsigned __int128 UInt128;

// The percentage is worked out in 80-bit extended precision; the exact rounding below reads its
// 64-bit significand.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended type");

// |percent| * 100 brought to the nearest integer, halves going up. Exact: printf would round
// halves to even and a plain multiplication by 100 could round before the decision is made.
UInt128 HundredthsHalfUp(long double magnitude) {
    if (magnitude == 0.0L) {
        return 0;
    }
    int exponent = 0;
    const long double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exp
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const UInt128 scaled = static_cast<UInt128>(significand) * 100U;  // below 2^71
    const int shift = exponent - 64;  // magnitude = significand * 2^shift
    if (shift >= 0) {
        return scaled << shift;  // |count / total * 100| < 2^70, so shift <= 6
    }
    const int drop = -shift;
    if (drop > 100) {
        return 0;  // far below a hundredth
    }
    return (scaled + (static_cast<UInt128>(1) << (drop - 1))) >> drop;
}

void AppendDecimal(std::string& out, UInt128 value) {
    char digits[40];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10U));
        value /= 10U;
    } while (value != 0);
    while (n > 0) {
        out += digits[--n];
    }
}

}  // namespace

std::string FormatPercentage(std::int64_t count, std::int64_t total,
                             std::string_view decimalSeparator) {
    const long double percent =
        static_cast<long double>(count) / static_cast<long double>(total) * 100.0L;
    const UInt128 hundredths = HundredthsHalfUp(std::fabs(percent));

    std::string text;
    if (percent < 0.0L && hundredths != 0) {
        text += '-';
    }
    AppendDecimal(text, hundredths / 100U);
    text += decimalSeparator;
    const auto fraction = static_cast<int>(hundredths % 100U);
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    text += " %";
    return text;
}

std::string ProgressText(std::string_view fileName, std::int64_t workCount,
                         std::int64_t totalWorkCount, std::string_view decimalSeparator) {
    std::string text;
    text.reserve(fileName.size() + 64);
    text += fileName;
    text += ' ';
    text += std::to_string(workCount / 1024);
    text += "KB";
    if (totalWorkCount == 0) {
        return text;  // size unknown: no total, no percentage
    }
    text += " of ";
    text += std::to_string(totalWorkCount / 1024);
    text += "KB  ";
    text += FormatPercentage(workCount, totalWorkCount, decimalSeparator);
    return text;
}

const std::string& UserDecimalSeparator() {
    static const std::string separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 ? point.toStdString() : std::string(".");
    }();
    return separator;
}

}  // namespace vendrisk
