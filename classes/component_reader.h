#pragma once

#include <string_view>

#include "classes/component.h"
#include "classes/stored_object.h"

namespace vendrisk {

// Builds a root component's content from a stored form:
// - the stored root must name root.ClassName(); its name and properties go to `root`;
// - every object stored inside is created through the class registry with `root` as owner, named,
//   given SetParentComponent(enclosing object) (the root for top-level objects), then its
//   properties are set and the objects inside it follow;
// - a property whose name starts with "On" and whose value is an identifier is an event: the
//   identifier is looked up in `methods` (ignoring ASCII case) and bound with SetEvent;
// - once everything is read, Loaded() is called on each created component in creation order
//   (a parent before the objects inside it), then on the root.
// An unknown class, a duplicate component name, a missing handler or a failure of a component's
// SetProperty/SetEvent raises EReadError naming the object and property; then every component
// created so far is destroyed before the failure goes on. The root's name and the properties
// already set on it stay set. A failure raised by Loaded() goes on with every component kept (the
// root owns them), since the root may already hold pointers to them.
void ReadRootComponent(TComponent& root, const TStoredObject& stored, const TMethodTable& methods);

// ReadRootComponent over a binary component stream (see form_stream.h).
void ReadComponentResource(TComponent& root, std::string_view streamBytes,
                           const TMethodTable& methods);

}  // namespace vendrisk
