/*
 * Reports an exception that escaped a user handler, through the application's HandleException when
 * an application exists and otherwise in a plain message box; an exception not derived from
 * std::exception is reported with a fixed unknown-failure text.
 */
#include "gui/event_guard.h"

#include <stdexcept>

#include "classes/failure_text.h"
#include "gui/application.h"
#include "gui/dialogs.h"

namespace vendrisk {

namespace {

void Report(const std::exception& failure) {
    if (TApplication* app = Application()) {
        app->HandleException(failure);
    } else {
        ShowMessage(FailureText(failure));
    }
}

}  // namespace

void HandleEscapedFailure(const std::exception_ptr& failure) noexcept {
    try {
        // The outer try keeps a throw from the report itself from leaving these noexcept
        // functions, which would end the program.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            Report(e);
        } catch (...) {
            Report(std::runtime_error(kUnknownFailureMessage));
        }
    } catch (...) {
        // Showing the message failed as well; nothing is left to tell the user with.
    }
}

void RunEventHandler(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (...) {
        HandleEscapedFailure(std::current_exception());
    }
}

}  // namespace vendrisk
