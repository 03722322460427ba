/*
 * TButton puts a QPushButton behind a control. Qt's clicked signal runs Click through
 * RunEventHandler, and Click calls OnClick. Stored layouts set the caption, the Default and Cancel
 * flags and the click handler through SetProperty and SetEvent, and any other name goes on to
 * TControl.
 */
#include <QPushButton>

#include "gui/controls.h"
#include "gui/event_guard.h"
#include "gui/qt_text.h"

namespace vendrisk {

TButton::TButton(TComponent* AOwner) : TControl(AOwner, new QPushButton) {
    auto* button = static_cast<QPushButton*>(Widget());
    // Auto-default stays off, so in a Qt dialog a focused button does not become the one Enter
    // presses; the Default flag is only stored.
    button->setAutoDefault(false);
    // The button is the connection's context object, so Qt drops the connection when the widget is
    // deleted.
    QObject::connect(button, &QPushButton::clicked, button,
                     [this] { RunEventHandler([this] { Click(); }); });
    // These become the anchor base too, since SetBounds records it.
    SetBounds(0, 0, 75, 25);
}

std::string TButton::Caption() const {
    return FromQString(static_cast<QPushButton*>(Widget())->text());
}

void TButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(Widget())->setText(ToQString(caption));
}

void TButton::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TButton::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Caption") {
        SetCaption(AsString(name, value));
    } else if (name == "Default") {
        default_ = AsBoolean(name, value);
    } else if (name == "Cancel") {
        cancel_ = AsBoolean(name, value);
    } else {
        TControl::SetProperty(name, value);
    }
}

void TButton::SetEvent(std::string_view name, const std::any& handler) {
    if (name == "OnClick") {
        OnClick = AsEvent<TNotifyEvent>(name, handler);
    } else {
        TControl::SetEvent(name, handler);
    }
}

}  // namespace vendrisk
