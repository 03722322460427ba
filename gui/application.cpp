#include "gui/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "classes/failure_text.h"
#include "classes/resource_list.h"
#include "gui/dialogs.h"
#include "gui/event_guard.h"
#include "gui/form.h"
#include "gui/register_components.h"
#include "resources/ico_image.h"

namespace vendrisk {

namespace {

TApplication* theApplication = nullptr;

// Every picture of an ICO file that our decoder takes (Qt's own reader refuses the 16-bit
// bitmaps of the application's icon).
QIcon IconFromIco(std::string_view bytes) {
    QIcon icon;
    for (const IcoImage& image : DecodeIco(bytes)) {
        QImage picture(image.width, image.height, QImage::Format_ARGB32);
        for (int y = 0; y < image.height; ++y) {
            const std::uint32_t* row =
                image.argb.data() + static_cast<std::size_t>(y) * image.width;
            std::copy(row, row + image.width,
                      reinterpret_cast<std::uint32_t*>(picture.scanLine(y)));
        }
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

// Last line of defence: a failure that escapes any event delivery is handled like one that
// escapes a handler, so it never unwinds through Qt's event loop.
class GuardedQApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            HandleEscapedFailure(std::current_exception());
            return false;
        }
    }
};

}  // namespace

struct TApplication::Impl {
    std::unique_ptr<GuardedQApplication> qt;
    TForm* mainForm = nullptr;
    bool terminated = false;
};

TApplication::TApplication(int& argc, char** argv)
    : TComponent(nullptr), impl_(std::make_unique<Impl>()) {
    impl_->qt = std::make_unique<GuardedQApplication>(argc, argv);
    QApplication::setApplicationName("Vendrisk");
    // The main form's close ends the run, not the last window closed (a message box may be).
    QApplication::setQuitOnLastWindowClosed(false);
    theApplication = this;
    RegisterGuiComponents();
}

TApplication::~TApplication() {
    // The forms and their widgets go while the widget set still stands.
    while (ComponentCount() > 0) {
        delete Component(ComponentCount() - 1);
    }
    impl_->qt.reset();
    if (theApplication == this) {
        theApplication = nullptr;
    }
}

void TApplication::Initialize() {
    const TLResource* icon = Resources().Find("MAINICON");
    if (icon == nullptr) {
        return;
    }
    QIcon picture = icon->ValueType == "ICO" ? IconFromIco(icon->Value) : QIcon();
    if (picture.isNull()) {
        // Formats Qt reads itself, or pictures of an ICO file that only Qt's reader takes.
        QPixmap pixmap;
        const QByteArray format = QByteArray::fromStdString(icon->ValueType).toLower();
        if (pixmap.loadFromData(reinterpret_cast<const uchar*>(icon->Value.data()),
                                static_cast<uint>(icon->Value.size()), format.constData())) {
            picture = QIcon(pixmap);
        }
    }
    if (!picture.isNull()) {
        QApplication::setWindowIcon(picture);
    }
}

void TApplication::Run() {
    if (impl_->mainForm != nullptr && !impl_->terminated) {
        impl_->mainForm->Show();
    }
    if (!impl_->terminated) {
        QApplication::exec();
    }
}

// A nested loop run until everything pending is handled. processEvents() would not do: called
// from a handler of a key press on X (Enter in a field starts a scan), it delivers none of the
// window system's further events, and the window would freeze for the whole transfer.
void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

void TApplication::Terminate() {
    impl_->terminated = true;
    QCoreApplication::quit();
}

bool TApplication::Terminated() const {
    return impl_->terminated;
}

TForm* TApplication::MainForm() const {
    return impl_->mainForm;
}

void TApplication::HandleException(const std::exception& failure) {
    ShowMessage(FailureText(failure));
}

void TApplication::AdoptForm(TForm* form) {
    if (impl_->mainForm == nullptr) {
        impl_->mainForm = form;
    }
}

void TApplication::FormDestroyed(TForm* form) {
    if (impl_->mainForm == form) {
        impl_->mainForm = nullptr;
    }
}

TApplication* Application() {
    return theApplication;
}

}  // namespace vendrisk
