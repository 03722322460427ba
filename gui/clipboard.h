#pragma once

#include <string>

namespace vendrisk {

// The system clipboard as plain text.
class TClipboard {
public:
    // Replaces the whole clipboard content with the text (UTF-8).
    void SetAsText(const std::string& text);
    std::string AsText() const;
};

// The one clipboard object, made on first use.
TClipboard* Clipboard();

}  // namespace vendrisk
