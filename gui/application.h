#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>

#include "classes/component.h"

namespace vendrisk {

class TForm;

// The application object: widget set, main form, message loop. Make exactly one, before any
// control; it registers the layer's component classes for stored layouts.
class TApplication : public TComponent {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Sets up the widget set; takes "MAINICON" from the resource list as the application icon.
    void Initialize();

    // Stores the new form in `ref` before its constructor runs (the constructor may use it), makes
    // the first form created the main form, and empties `ref` again if construction fails.
    template <typename Form>
    void CreateForm(Form*& ref);

    // Shows the main form and dispatches messages until it is closed.
    void Run();
    // Handles every pending window message, then returns.
    void ProcessMessages();
    // Ends the message loop (now, or as soon as Run starts); closing the main form does this.
    void Terminate();
    bool Terminated() const;

    TForm* MainForm() const;
    // What happens to a failure that escapes an event handler: its message in a modal box.
    void HandleException(const std::exception& failure);

private:
    friend class TForm;
    void AdoptForm(TForm* form);
    void FormDestroyed(TForm* form);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The one application object (created by main).
TApplication* Application();

template <typename Form>
void TApplication::CreateForm(Form*& ref) {
    void* memory = ::operator new(sizeof(Form));
    ref = static_cast<Form*>(memory);  // filled before construction: handlers may reach it
    try {
        new (memory) Form(this);
    } catch (...) {
        ref = nullptr;
        ::operator delete(memory);
        throw;
    }
    AdoptForm(ref);
}

}  // namespace vendrisk
