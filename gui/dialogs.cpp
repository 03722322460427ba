#include "gui/dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <vector>

#include "gui/application.h"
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
    // A window of its own (a child would be disabled with its parent below), kept over the
    // window that was active.
    QWidget* const owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // messages may quote a server's words
    if (owner != nullptr) {
        box.winId();  // makes the window, so that it can be told whose box it is
        box.windowHandle()->setTransientParent(owner->windowHandle());
    }
    // Modal by disabling the other windows rather than by Qt's modality: a window blocked by a
    // modal box drops the window system's close, so a close that came while a long step kept the
    // thread busy (or one made while the box shows) would be lost and the program run on after
    // its window was closed. A disabled window takes no input but can be closed; closing the main
    // window ends every loop, this one's too.
    std::vector<QPointer<QWidget>> disabled;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &box && window->isVisible() && window->isEnabled()) {
            window->setEnabled(false);
            disabled.emplace_back(window);
        }
    }
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.setWindowModality(Qt::NonModal);
    if (Application() == nullptr || !Application()->Terminated()) {
        box.show();
        loop.exec();
    }
    for (const QPointer<QWidget>& window : disabled) {
        if (window) {
            window->setEnabled(true);
        }
    }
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
