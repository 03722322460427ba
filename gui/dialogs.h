#pragma once

#include <functional>
#include <optional>
#include <string>

#include "classes/component.h"

namespace vendrisk {

// A modal message box with one OK button; returns when the user has closed it.
void ShowMessage(const std::string& text);

// A modal directory chooser.
class TSelectDirectoryDialog : public TComponent {
public:
    explicit TSelectDirectoryDialog(TComponent* AOwner);
    std::string Title;
    std::string InitialDir;
    std::string FileName;  // the chosen directory after Execute returned true
    bool Execute();
};

// Test seams: while set, the modal boxes are answered by these instead of a person.
using TMessageBoxHook = std::function<void(const std::string& text)>;
using TDirectoryDialogHook = std::function<std::optional<std::string>(
    const std::string& title, const std::string& initialDir)>;
void SetMessageBoxHook(TMessageBoxHook hook);
void SetDirectoryDialogHook(TDirectoryDialogHook hook);

}  // namespace vendrisk
