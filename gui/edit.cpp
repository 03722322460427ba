#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <limits>
#include <optional>

#include "gui/controls.h"
#include "gui/event_guard.h"
#include "gui/qt_text.h"

namespace vendrisk {

namespace {

// The character a key press types, as OnKeyPress sees it; none for keys that type nothing or
// type a character outside ASCII.
std::optional<char> TypedCharacter(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return '\r';
        case Qt::Key_Escape:
            return '\x1b';
        case Qt::Key_Backspace:
            return '\b';
        default:
            break;
    }
    const QString text = event.text();
    if (text.size() == 1 && text[0].unicode() < 0x80) {
        return static_cast<char>(text[0].unicode());
    }
    return std::nullopt;
}

Qt::Key KeyForCharacter(char c) {
    switch (c) {
        case '\r':
            return Qt::Key_Return;
        case '\x1b':
            return Qt::Key_Escape;
        case '\b':
            return Qt::Key_Backspace;
        case '\t':
            return Qt::Key_Tab;
        default:
            break;
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
    }
    return static_cast<Qt::Key>(static_cast<unsigned char>(c));
}

class KeyPressLineEdit : public QLineEdit {
public:
    // Gets the typed character; returns false when the key is swallowed.
    std::function<bool(char& key)> onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const std::optional<char> typed = TypedCharacter(*event);
        if (!typed || !onKeyPress) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        char key = *typed;
        if (!onKeyPress(key) || key == '\0') {
            event->accept();
            return;
        }
        if (key == *typed) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        // The handler typed another character in place of this one.
        QKeyEvent replaced(QEvent::KeyPress, KeyForCharacter(key), Qt::NoModifier,
                           QString(QChar(static_cast<unsigned char>(key))));
        QLineEdit::keyPressEvent(&replaced);
        event->setAccepted(replaced.isAccepted());
    }
};

}  // namespace

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner, new KeyPressLineEdit) {
    static_cast<KeyPressLineEdit*>(Widget())->onKeyPress = [this](char& key) {
        bool finished = false;
        RunEventHandler([&] {
            if (OnKeyPress) {
                OnKeyPress(this, key);
            }
            finished = true;
        });
        return finished;  // a failed handler swallows its key
    };
    // Qt stops a field at 32,767 characters; ours takes text of any length.
    static_cast<QLineEdit*>(Widget())->setMaxLength(std::numeric_limits<int>::max());
    SetBounds(0, 0, 80, 23);
}

std::string TEdit::Text() const {
    return FromQString(static_cast<QLineEdit*>(Widget())->text());
}

void TEdit::SetText(const std::string& text) {
    static_cast<QLineEdit*>(Widget())->setText(ToQString(text));
}

void TEdit::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Text") {
        SetText(AsString(name, value));
    } else {
        TControl::SetProperty(name, value);
    }
}

void TEdit::SetEvent(std::string_view name, const std::any& handler) {
    if (name == "OnKeyPress") {
        OnKeyPress = AsEvent<TKeyPressEvent>(name, handler);
    } else {
        TControl::SetEvent(name, handler);
    }
}

}  // namespace vendrisk
