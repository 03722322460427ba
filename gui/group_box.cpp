#include <QGroupBox>

#include "gui/controls.h"
#include "gui/qt_text.h"

namespace vendrisk {

TGroupBox::TGroupBox(TComponent* AOwner) : TGroupBox(AOwner, new QGroupBox) {}

TGroupBox::TGroupBox(TComponent* AOwner, QWidget* box)
    : TWinControl(AOwner, box, new QWidget(box)) {
    box->setAutoFillBackground(true);  // covers the earlier controls it lies over
    SetBounds(0, 0, 185, 105);         // places the client area by our frame widths
}

std::string TGroupBox::Caption() const {
    return FromQString(static_cast<QGroupBox*>(Widget())->title());
}

void TGroupBox::SetCaption(const std::string& caption) {
    static_cast<QGroupBox*>(Widget())->setTitle(ToQString(caption));
}

void TGroupBox::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Caption") {
        SetCaption(AsString(name, value));
    } else {
        TWinControl::SetProperty(name, value);
    }
}

}  // namespace vendrisk
