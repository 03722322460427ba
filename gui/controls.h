#pragma once

#include <string>

#include "classes/object.h"
#include "gui/control.h"

namespace vendrisk {

// A frame with a caption around child controls. Its client area lies 2 pixels inside the frame
// on the left, right and bottom and below a 16-pixel caption band.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    std::string_view ClassName() const override { return "TGroupBox"; }
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetProperty(std::string_view name, const TPropertyValue& value) override;

protected:
    TFrameWidths ClientFrame() const override { return {2, 16, 2, 2}; }

private:
    TGroupBox(TComponent* AOwner, QWidget* box);
};

// A single-line text field. Text is UTF-8.
//
// OnKeyPress sees Enter/Return as 13, Escape as 27, Backspace as 8 and each typed ASCII character
// as itself. Keys that type a character outside ASCII reach the field without passing the
// handler: an 8-bit Key cannot carry them.
class TEdit : public TControl {
public:
    explicit TEdit(TComponent* AOwner);
    std::string_view ClassName() const override { return "TEdit"; }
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
    std::string_view ClassName() const override { return "TButton"; }
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TNotifyEvent OnClick;
    // What a mouse click does: runs OnClick with the button as Sender, returns when it returns.
    // A failure of the handler leaves Click to the caller.
    void Click();
    // The window's default and cancel button flags, kept as stored (this program sets neither).
    bool Default() const { return default_; }
    bool Cancel() const { return cancel_; }
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void SetEvent(std::string_view name, const std::any& handler) override;

private:
    bool default_ = false;
    bool cancel_ = false;
};

class TProgressBar : public TControl {
public:
    explicit TProgressBar(TComponent* AOwner);
    std::string_view ClassName() const override { return "TProgressBar"; }
    int Min() const;
    int Max() const;
    int Position() const;
    // A position outside Min..Max is brought into it; a new Max below Position brings Position
    // down. A new Max below Min brings Min down with it, a new Min above Max brings Max up.
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);
    void SetProperty(std::string_view name, const TPropertyValue& value) override;

private:
    void Apply();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

// A raised frame with a centred caption.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    std::string_view ClassName() const override { return "TPanel"; }
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetProperty(std::string_view name, const TPropertyValue& value) override;

private:
    TPanel(TComponent* AOwner, QWidget* label);
};

}  // namespace vendrisk
