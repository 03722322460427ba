#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/control.h"

namespace vendrisk {

class TMainMenu;

// A top-level window whose components and settings come from the stored layout registered in the
// resource list under the form's class name. Left and Top place the window on the screen; its
// width and height are those of its client area (the main menu shows no bar).
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // The class name the stored layout is registered under ("TForm1").
    std::string_view ClassName() const override = 0;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetClientSize(int width, int height);
    TMainMenu* Menu() const;

    void Show();
    // Closes the window; closing the application's main form ends the message loop.
    void Close();

    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void Loaded() override;

protected:
    // Runs when the window is being closed, before it hides and before closing the main form
    // ends the message loop.
    virtual void Closing() {}

    // Builds the components from the layout found by ClassName() and binds the stored events to
    // handlers of `methods`. Raises EReadError when the layout is missing or damaged.
    void LoadLayout(const TMethodTable& methods);

private:
    // Chains the Tab key through the focusable controls by their tab orders, depth first;
    // returns them in that order.
    std::vector<QWidget*> UpdateTabOrder();
    void WidgetClosed();

    TMainMenu* menu_ = nullptr;
    std::string menuName_;  // stored name, resolved once the whole layout is read
};

}  // namespace vendrisk
