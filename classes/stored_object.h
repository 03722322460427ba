#pragma once

#include <string>
#include <utility>
#include <vector>

#include "classes/component.h"

namespace vendrisk {

// One object of a stored form: its class, its name, its properties in stored order (nested
// properties by dotted name, "Request.Accept") and the objects stored inside it.
struct TStoredObject {
    std::string ClassName;
    std::string Name;
    std::vector<std::pair<std::string, TPropertyValue>> Properties;
    std::vector<TStoredObject> Children;

    bool operator==(const TStoredObject&) const = default;
};

}  // namespace vendrisk
