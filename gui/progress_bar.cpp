/*
 * Keeps a progress bar's Min, Max and Position in its own fields, with the rule Min ≤ Position ≤
 * Max. Every setter first restores that rule and then calls Apply, which copies the values to the
 * QProgressBar. SetProperty reads 64-bit integers from a layout and refuses those an int cannot
 * hold.
 */
#include <QProgressBar>
#include <algorithm>

#include "classes/exception.h"
#include "gui/controls.h"

namespace vendrisk {

TProgressBar::TProgressBar(TComponent* AOwner) : TControl(AOwner, new QProgressBar) {
    auto* bar = static_cast<QProgressBar*>(Widget());
    bar->setTextVisible(false);
    bar->setOrientation(Qt::Horizontal);
    Apply();
    SetBounds(0, 0, 100, 20);
}

int TProgressBar::Min() const {
    return min_;
}
int TProgressBar::Max() const {
    return max_;
}
int TProgressBar::Position() const {
    return position_;
}

// A new Min above Max pulls Max up with it. For example, with Min 0, Max 100 and Position 50,
// SetMin(120) leaves Min 120, Max 120 and Position 120.
void TProgressBar::SetMin(int value) {
    min_ = value;
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
    Apply();
}

// A new Max below Min pulls Min down. For example, with Min 0 and Max 100, SetMax(-5) leaves all
// three values at -5.
void TProgressBar::SetMax(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    position_ = std::clamp(position_, min_, max_);
    Apply();
}

void TProgressBar::SetPosition(int value) {
    position_ = std::clamp(value, min_, max_);
    Apply();
}

void TProgressBar::Apply() {
    auto* bar = static_cast<QProgressBar*>(Widget());
    if (min_ == max_) {
        // Qt draws an empty range as a busy animation; ours is an empty, still bar.
        bar->setRange(0, 1);
        bar->setValue(0);
        return;
    }
    bar->setRange(min_, max_);
    bar->setValue(position_);
}

void TProgressBar::SetProperty(std::string_view name, const TPropertyValue& value) {
    auto asInt = [&] {
        const std::int64_t v = AsInteger(name, value);
        // The range check runs before the cast, so an out-of-range value raises EReadError instead
        // of wrapping around.
        if (v < INT32_MIN || v > INT32_MAX) {
            throw EReadError("Value out of range for " + std::string(name));
        }
        return static_cast<int>(v);
    };
    if (name == "Min") {
        SetMin(asInt());
    } else if (name == "Max") {
        SetMax(asInt());
    } else if (name == "Position") {
        SetPosition(asInt());
    } else if (name == "Orientation") {
        const std::string& o = AsIdent(name, value);
        // The value is checked before the widget changes, so a bad identifier leaves the
        // orientation as it was.
        if (o != "pbHorizontal" && o != "pbVertical") {
            throw EReadError("Unknown value " + o + " for Orientation");
        }
        static_cast<QProgressBar*>(Widget())->setOrientation(o == "pbHorizontal" ? Qt::Horizontal
                                                                                 : Qt::Vertical);
    } else {
        TControl::SetProperty(name, value);
    }
}

}  // namespace vendrisk
