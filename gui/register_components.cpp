/*
 * Registers each GUI component class under its class name, together with a factory that creates
 * that type for a given owner. The registry later looks up these factories by name when it builds
 * components from stored layouts.
 */
#include "gui/register_components.h"

#include "classes/component_registry.h"
#include "gui/controls.h"
#include "gui/list_box.h"
#include "gui/menus.h"

namespace vendrisk {

namespace {

template <typename Component>
void Register(const char* className) {
    RegisterComponentClass(className,
                           [](TComponent* owner) -> TComponent* { return new Component(owner); });
}

}  // namespace

void RegisterGuiComponents() {
    Register<TGroupBox>("TGroupBox");
    Register<TEdit>("TEdit");
    Register<TButton>("TButton");
    Register<TListBox>("TListBox");
    Register<TProgressBar>("TProgressBar");
    Register<TPanel>("TPanel");
    Register<TPopupMenu>("TPopupMenu");
    Register<TMenuItem>("TMenuItem");
    Register<TMainMenu>("TMainMenu");
}

}  // namespace vendrisk
