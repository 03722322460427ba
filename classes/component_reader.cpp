/*
 * Turns a stored object tree into live components under an existing root. ComponentBuilder walks
 * the tree depth first, creating each child through the class registry with the root as owner. It
 * sets each child's properties and binds events by name from the method table, and it records
 * every creation. Loaded runs only after the whole tree has succeeded; any earlier failure deletes
 * the recorded components.
 */
#include "classes/component_reader.h"

#include <vector>

#include "classes/component_registry.h"
#include "classes/exception.h"
#include "classes/form_stream.h"
#include "classes/text_compare.h"

namespace vendrisk {

namespace {

bool IsEvent(std::string_view name, const TPropertyValue& value) {
    return name.starts_with("On") && std::holds_alternative<TIdent>(value);
}

class ComponentBuilder {
public:
    ComponentBuilder(TComponent& root, const TMethodTable& methods)
        : root_(root), methods_(methods) {}

    void Build(const TStoredObject& stored) {
        // Checked before anything is touched, so a class mismatch leaves the root unchanged.
        if (!SameText(stored.ClassName, root_.ClassName())) {
            throw EReadError("The stored form is of class " + stored.ClassName + ", not " +
                             std::string(root_.ClassName()));
        }
        try {
            root_.SetName(stored.Name);
            Properties(root_, stored);
            for (const TStoredObject& child : stored.Children) {
                Child(child, root_);
            }
        } catch (...) {
            // Newest first, so an object goes before the one it is stored inside.
            for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
                // Each delete removes the component from the root's list through its destructor,
                // so the root keeps no dangling pointer.
                delete *it;
            }
            throw;
        }
        // This runs outside the try, so a failure in Loaded leaves every component alive and owned
        // by the root.
        for (TComponent* component : created_) {
            component->Loaded();
        }
        root_.Loaded();
    }

private:
    void Child(const TStoredObject& stored, TComponent& parent) {
        const TComponentFactory* factory = FindComponentClass(stored.ClassName);
        if (factory == nullptr) {
            throw EReadError("Error reading " + stored.Name + ": class " + stored.ClassName +
                             " not found");
        }
        // Every component is owned by the root, so names must differ across the whole form, not
        // just among siblings, ignoring ASCII case.
        if (root_.FindComponent(stored.Name) != nullptr) {
            throw EReadError("Error reading " + stored.Name + ": duplicate component name");
        }
        TComponent* component = (*factory)(&root_);
        if (component == nullptr) {
            throw EReadError("Error reading " + stored.Name + ": class " + stored.ClassName +
                             " made no component");
        }
        // Recorded before the owner check, so a component that took another owner is still deleted
        // when that check throws.
        created_.push_back(component);
        if (component->Owner() != &root_) {
            throw EReadError("Error reading " + stored.Name + ": class " + stored.ClassName +
                             " did not take the form as owner");
        }
        component->SetName(stored.Name);
        component->SetParentComponent(&parent);
        Properties(*component, stored);
        for (const TStoredObject& child : stored.Children) {
            Child(child, *component);
        }
    }

    void Properties(TComponent& component, const TStoredObject& stored) {
        for (const auto& [name, value] : stored.Properties) {
            try {
                // A string value under an On name, or an identifier under another name, goes to
                // SetProperty.
                if (IsEvent(name, value)) {
                    component.SetEvent(name, Handler(std::get<TIdent>(value).Name));
                } else {
                    component.SetProperty(name, value);
                }
            } catch (const Exception& e) {
                throw EReadError("Error reading " + stored.Name + "." + name + ": " + e.Message());
            }
        }
    }

    const std::any& Handler(std::string_view method) const {
        if (auto it = methods_.find(method); it != methods_.end()) {
            return it->second;
        }
        throw EReadError("method " + std::string(method) + " not found in " +
                         std::string(root_.ClassName()));
    }

    TComponent& root_;
    const TMethodTable& methods_;
    std::vector<TComponent*> created_;
};

}  // namespace

void ReadRootComponent(TComponent& root, const TStoredObject& stored, const TMethodTable& methods) {
    ComponentBuilder(root, methods).Build(stored);
}

void ReadComponentResource(TComponent& root, std::string_view streamBytes,
                           const TMethodTable& methods) {
    // The parsed tree is a temporary that lives until ReadRootComponent returns, which is as long
    // as the builder needs it.
    ReadRootComponent(root, ReadFormStream(streamBytes), methods);
}

}  // namespace vendrisk
