#pragma once

#include <exception>
#include <functional>

#include "classes/failure_text.h"

namespace vendrisk {

// Runs a user event handler (OnClick, OnKeyPress, OnPopup, ...) for the widget set. A failure that
// escapes it goes to the application's failure handling (a message box) instead of crossing Qt's
// event loop, and the loop goes on with the next message. Every call from Qt into a handler goes
// through here.
void RunEventHandler(const std::function<void()>& handler) noexcept;

// The failure handling behind RunEventHandler, for a failure already caught.
void HandleEscapedFailure(const std::exception_ptr& failure) noexcept;

}  // namespace vendrisk
