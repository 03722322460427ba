#pragma once

#include <algorithm>
#include <cstdint>

#include "gui/controls.h"

namespace vendrisk {

// The bar takes a position only where it moves by a 4096th of its range or more since the last
// one it took: finer than a pixel of any bar and than its percentage, so it looks the same, but a
// large page's half a million link starts cost a few thousand updates instead of a second. The
// first position always reaches it; the command sets the bar full at the end.
class ProgressSteps {
public:
    explicit ProgressSteps(TProgressBar& bar) : bar_(bar), step_(std::max(1, bar.Max() / 4096)) {}

    void operator()(std::int32_t position) {
        if (!shown_ || position - last_ >= step_) {
            bar_.SetPosition(position);
            last_ = position;
            shown_ = true;
        }
    }

private:
    TProgressBar& bar_;
    std::int32_t step_;
    std::int32_t last_ = 0;
    bool shown_ = false;
};

}  // namespace vendrisk
