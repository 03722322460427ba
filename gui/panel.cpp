/*
 * Shows a panel as a framed, opaque QLabel whose text is the panel's Caption. SetProperty turns
 * the identifiers a stored layout gives for BevelOuter and Alignment into Qt frame styles and
 * alignments. Any other identifier raises EReadError, so the layout fails to load. Every other
 * property goes on to TWinControl.
 */
#include <QLabel>

#include "classes/exception.h"
#include "gui/controls.h"
#include "gui/qt_text.h"

namespace vendrisk {

namespace {

// The label starts raised and centred, the same look that bvRaised and taCenter give, so a layout
// that leaves these properties out keeps that look.
QLabel* NewPanelLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);  // captions may carry text from the web
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);  // covers what lies behind it
    return label;
}

}  // namespace

TPanel::TPanel(TComponent* AOwner) : TPanel(AOwner, NewPanelLabel()) {}

TPanel::TPanel(TComponent* AOwner, QWidget* label) : TWinControl(AOwner, label, label) {
    SetBounds(0, 0, 170, 50);
}

std::string TPanel::Caption() const {
    // The cast relies on Widget() being a QLabel; callers of the second constructor must pass one.
    return FromQString(static_cast<QLabel*>(Widget())->text());
}

void TPanel::SetCaption(const std::string& caption) {
    static_cast<QLabel*>(Widget())->setText(ToQString(caption));
}

void TPanel::SetProperty(std::string_view name, const TPropertyValue& value) {
    auto* label = static_cast<QLabel*>(Widget());
    if (name == "Caption") {
        SetCaption(AsString(name, value));
    } else if (name == "BevelOuter") {
        // Each known identifier replaces the whole frame style; bvNone removes the frame entirely.
        const std::string& bevel = AsIdent(name, value);
        if (bevel == "bvRaised") {
            label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        } else if (bevel == "bvLowered") {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        } else if (bevel == "bvNone") {
            label->setFrameStyle(QFrame::NoFrame);
        } else {
            throw EReadError("Unknown value " + bevel + " for BevelOuter");
        }
    } else if (name == "Alignment") {
        const std::string& alignment = AsIdent(name, value);
        if (alignment == "taCenter") {
            label->setAlignment(Qt::AlignCenter);
        } else if (alignment == "taLeftJustify") {
            // Left and right justification keep the text centred vertically, as AlignCenter does
            // for taCenter.
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else if (alignment == "taRightJustify") {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            throw EReadError("Unknown value " + alignment + " for Alignment");
        }
    } else {
        TWinControl::SetProperty(name, value);
    }
}

}  // namespace vendrisk
