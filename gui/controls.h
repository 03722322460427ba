#pragma once

#include <string>

#include "classes/object.h"
#include "gui/control.h"

namespace vendrisk {

// A frame with a caption around child controls.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
};

// A single-line text field. Text is UTF-8.
class TEdit : public TControl {
public:
    explicit TEdit(TComponent* AOwner);
    std::string Text() const;
    void SetText(const std::string& text);
    // Runs for every typed character before the field handles it; the handler may change Key
    // (a NUL swallows the key).
    TKeyPressEvent OnKeyPress;
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void SetEvent(std::string_view name, const std::any& handler) override;
};

class TButton : public TControl {
public:
    explicit TButton(TComponent* AOwner);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TNotifyEvent OnClick;
    // What a mouse click does: runs OnClick with the button as Sender, returns when it returns.
    void Click();
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void SetEvent(std::string_view name, const std::any& handler) override;
};

class TProgressBar : public TControl {
public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const;
    int Max() const;
    int Position() const;
    // A position outside Min..Max is brought into it; a new Max below Position brings Position
    // down.
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
};

// A raised frame with a centred caption.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
};

}  // namespace vendrisk
