/*
 * Writes and reads the system clipboard's main buffer as text, converting UTF-8 strings to and
 * from Qt text; Clipboard returns one function-local static object.
 */
#include "gui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "gui/qt_text.h"

namespace vendrisk {

void TClipboard::SetAsText(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQString(text), QClipboard::Clipboard);
}

std::string TClipboard::AsText() const {
    return FromQString(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

}  // namespace vendrisk
