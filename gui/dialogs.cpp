#include "gui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "gui/qt_text.h"

namespace vendrisk {

namespace {

TMessageBoxHook& MessageBoxHook() {
    static TMessageBoxHook hook;
    return hook;
}

TDirectoryDialogHook& DirectoryDialogHook() {
    static TDirectoryDialogHook hook;
    return hook;
}

}  // namespace

void SetMessageBoxHook(TMessageBoxHook hook) {
    MessageBoxHook() = std::move(hook);
}
void SetDirectoryDialogHook(TDirectoryDialogHook hook) {
    DirectoryDialogHook() = std::move(hook);
}

void ShowMessage(const std::string& text) {
    if (const TMessageBoxHook& hook = MessageBoxHook()) {
        hook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages may quote a server's words
    box.exec();
}

TSelectDirectoryDialog::TSelectDirectoryDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TSelectDirectoryDialog::Execute() {
    std::optional<std::string> chosen;
    if (const TDirectoryDialogHook& hook = DirectoryDialogHook()) {
        chosen = hook(Title, InitialDir);
    } else {
        // Qt's own dialog, so typing a path and Enter works the same on every desktop.
        QFileDialog dialog(QApplication::activeWindow(), ToQString(Title), ToQString(InitialDir));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = FromQString(dialog.selectedFiles().constFirst());
        }
    }
    FileName = chosen.value_or(std::string());
    return chosen.has_value();
}

}  // namespace vendrisk
