#pragma once

#include <string>
#include <string_view>

#include "gui/control.h"

namespace vendrisk {

class TMainMenu;

// A top-level window whose components and settings come from the stored layout registered in the
// resource list under the form's class name.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // The class name the stored layout is registered under ("TForm1").
    virtual std::string_view ClassName() const = 0;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetClientSize(int width, int height);
    TMainMenu* Menu() const;

    void Show();
    void Close();

    void SetProperty(std::string_view name, const TPropertyValue& value) override;

protected:
    // Builds the components from the layout found by ClassName() and binds the stored events to
    // handlers of `methods`. Raises EReadError when the layout is missing or damaged.
    void LoadLayout(const TMethodTable& methods);
};

}  // namespace vendrisk
