/*
 * Backs a top-level window with a QWidget subclass whose move, resize and close events call back
 * into TForm: the geometry goes to AcceptPlatformBounds, and a close runs Closing, hides the form
 * and terminates the application when it is the main form. Layout properties arrive through
 * SetProperty. The menu named there is resolved in Loaded once all components exist. Loaded and
 * Show both rebuild the Tab chain, and Show also focuses its first stop.
 */
#include "gui/form.h"

#include <QCloseEvent>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "classes/component_reader.h"
#include "classes/exception.h"
#include "classes/resource_list.h"
#include "gui/application.h"
#include "gui/menus.h"
#include "gui/qt_text.h"

namespace vendrisk {

namespace {

// The window widget; tells its form what the window system did to it.
class FormWidget : public QWidget {
public:
    std::function<void()> onGeometryChange;
    std::function<void()> onClose;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (onGeometryChange) {
            onGeometryChange();
        }
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (onGeometryChange) {
            onGeometryChange();
        }
    }
    void closeEvent(QCloseEvent* event) override {
        // Always accepted, so the window does close; onClose then lets the form react.
        event->accept();
        if (onClose) {
            onClose();
        }
    }
};

void CollectTabStops(const TWinControl& parent, std::vector<QWidget*>& stops) {
    std::vector<TControl*> children;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        children.push_back(parent.Controls(i));
    }
    // Unnumbered controls (-1) follow the numbered ones; equal numbers keep their joining order.
    std::stable_sort(children.begin(), children.end(), [](TControl* a, TControl* b) {
        // The cast turns -1 into the largest unsigned value, so tab orders 2, -1, 0 sort as 0, 2,
        // -1.
        const unsigned ka = static_cast<unsigned>(a->TabOrder());
        const unsigned kb = static_cast<unsigned>(b->TabOrder());
        return ka < kb;
    });
    for (TControl* child : children) {
        // A control joins the chain only if its widget takes focus by Tab, but its children are
        // searched either way, so a container that takes no focus still adds its contents.
        if ((child->Widget()->focusPolicy() & Qt::TabFocus) != 0) {
            stops.push_back(child->Widget());
        }
        if (auto* container = dynamic_cast<TWinControl*>(child)) {
            CollectTabStops(*container, stops);
        }
    }
}

}  // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new FormWidget, nullptr) {
    auto* widget = static_cast<FormWidget*>(Widget());
    // Each move or resize hands the window's current geometry to AcceptPlatformBounds.
    widget->onGeometryChange = [this, widget] {
        AcceptPlatformBounds(widget->x(), widget->y(), widget->width(), widget->height());
    };
    widget->onClose = [this] { WidgetClosed(); };
    // Starts hidden; only Show makes the window appear.
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
    // The components go first, while the window that holds their widgets still stands.
    while (ComponentCount() > 0) {
        delete Component(ComponentCount() - 1);
    }
    auto* widget = static_cast<FormWidget*>(Widget());
    // Cleared so that any event the widget still gets during the rest of the teardown calls
    // nothing in this form.
    widget->onGeometryChange = nullptr;
    widget->onClose = nullptr;
    if (TApplication* app = Application()) {
        app->FormDestroyed(this);
    }
}

std::string TForm::Caption() const {
    return FromQString(Widget()->windowTitle());
}

void TForm::SetCaption(const std::string& caption) {
    Widget()->setWindowTitle(ToQString(caption));
}

void TForm::SetClientSize(int width, int height) {
    SetBounds(Left(), Top(), width, height);
}

TMainMenu* TForm::Menu() const {
    return menu_;
}

void TForm::Show() {
    // The chain is rebuilt on every Show, so controls added after loading join it.
    const std::vector<QWidget*> stops = UpdateTabOrder();
    // Like a freshly opened dialog: typing goes to the first field at once.
    if (Widget()->focusWidget() == nullptr && !stops.empty()) {
        // Reached only when the window has no focus child yet, so a form shown again keeps the
        // field that last had focus.
        stops.front()->setFocus(Qt::ActiveWindowFocusReason);
    }
    SetVisible(true);
    Widget()->activateWindow();
}

void TForm::Close() {
    Widget()->close();
}

void TForm::WidgetClosed() {
    // Closing runs first, while the form is still visible; then the form hides, and only the main
    // form's close terminates the application.
    Closing();
    TControl::SetVisible(false);
    if (TApplication* app = Application(); app != nullptr && app->MainForm() == this) {
        app->Terminate();
    }
}

std::vector<QWidget*> TForm::UpdateTabOrder() {
    std::vector<QWidget*> stops;
    CollectTabStops(*this, stops);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // Links each stop to the next: with stops A, B, C, Tab goes from A to B and from B to C;
        // with one stop or none nothing is linked.
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    }
    return stops;
}

void TForm::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Caption") {
        SetCaption(AsString(name, value));
    } else if (name == "Menu") {
        // The menu component may be read after this property, so only its name is kept for now.
        menuName_ = AsIdent(name, value);
    } else if (name == "Position") {
        // The window opens where Left and Top put it.
        const std::string& position = AsIdent(name, value);
        if (position != "poDesigned") {
            throw EReadError("Unsupported window position " + position);
        }
    } else if (name == "BorderStyle") {
        const std::string& style = AsIdent(name, value);
        if (style != "bsSizeable") {
            throw EReadError("Unsupported border style " + style);
        }
    } else if (name == "LCLVersion") {
        (void)AsString(name, value);  // the designer's version stamp; nothing reads it
    } else {
        TWinControl::SetProperty(name, value);
    }
}

void TForm::Loaded() {
    TWinControl::Loaded();
    if (!menuName_.empty()) {
        // A component with this name that is not a TMainMenu counts as not found.
        menu_ = dynamic_cast<TMainMenu*>(FindComponent(menuName_));
        if (menu_ == nullptr) {
            throw EReadError("Main menu " + menuName_ + " of " + Name() + " not found");
        }
        // Cleared so that a later Loaded does not look the name up again.
        menuName_.clear();
    }
    UpdateTabOrder();
}

void TForm::LoadLayout(const TMethodTable& methods) {
    const TLResource* layout = Resources().Find(ClassName());
    if (layout == nullptr) {
        throw EReadError("No stored layout for " + std::string(ClassName()));
    }
    ReadComponentResource(*this, layout->Value, methods);
}

}  // namespace vendrisk
