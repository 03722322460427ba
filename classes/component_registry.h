#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "classes/component.h"

namespace vendrisk {

// Makes a new component of one class with the given owner.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

// The program-wide table of component classes that a stored form may create, by class name
// (compared ignoring ASCII case). Registering a name again replaces its factory.
void RegisterComponentClass(std::string className, TComponentFactory factory);

// The factory registered for a class name, or nullptr.
const TComponentFactory* FindComponentClass(std::string_view className);

}  // namespace vendrisk
