/*
 * Keeps an ownership tree of components and reads stored property values into them. A component
 * registers with its owner on construction and unregisters on destruction, and destroying an owner
 * deletes everything it owns. The base class accepts only the Name property and no events. The As
 * helpers turn a variant value into the expected kind or raise EReadError.
 */
#include "classes/component.h"

#include <algorithm>

#include "classes/exception.h"
#include "classes/text_compare.h"

namespace vendrisk {

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_ != nullptr) {
        owner_->InsertComponent(this);
    }
}

TComponent::~TComponent() {
    // Destroy owned components last-created first, each removing itself from our list.
    while (!components_.empty()) {
        // The loop ends only because each deleted component's destructor erases it from this list
        // through RemoveComponent.
        delete components_.back();
    }
    if (owner_ != nullptr) {
        owner_->RemoveComponent(this);
    }
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Returns the first match in creation order.
    auto it = std::find_if(components_.begin(), components_.end(),
                           [name](const TComponent* c) { return SameText(c->Name(), name); });
    return it == components_.end() ? nullptr : *it;
}

void TComponent::RemoveComponent(TComponent* component) {
    std::erase(components_, component);
}

void TComponent::SetProperty(std::string_view name, const TPropertyValue& value) {
    // Compared with exact case; any other property name reaches UnknownProperty.
    if (name == "Name") {
        SetName(AsString(name, value));
        return;
    }
    UnknownProperty(name);
}

void TComponent::SetEvent(std::string_view name, const std::any&) {
    throw EReadError("Unknown event " + std::string(name));
}

void TComponent::UnknownProperty(std::string_view name) {
    throw EReadError("Unknown property " + std::string(name));
}

void RaiseWrongEventKind(std::string_view name) {
    throw EReadError("Handler of the wrong kind for event " + std::string(name));
}

namespace {
template <typename T>
const T& Expect(std::string_view name, const TPropertyValue& value, const char* kind) {
    // Only the exact alternative matches: an integer value is not accepted where a boolean is
    // expected.
    if (const T* v = std::get_if<T>(&value)) {
        return *v;
    }
    throw EReadError("Property " + std::string(name) + " expects " + kind);
}
}  // namespace

std::int64_t TComponent::AsInteger(std::string_view name, const TPropertyValue& value) {
    return Expect<std::int64_t>(name, value, "an integer");
}
bool TComponent::AsBoolean(std::string_view name, const TPropertyValue& value) {
    return Expect<bool>(name, value, "a boolean");
}
const std::string& TComponent::AsString(std::string_view name, const TPropertyValue& value) {
    // The returned reference points into value, so it lives only as long as value.
    return Expect<std::string>(name, value, "a string");
}
const std::string& TComponent::AsIdent(std::string_view name, const TPropertyValue& value) {
    return Expect<TIdent>(name, value, "an identifier").Name;
}
const std::vector<std::string>& TComponent::AsSet(std::string_view name,
                                                  const TPropertyValue& value) {
    return Expect<TSetValue>(name, value, "a set").Members;
}

}  // namespace vendrisk
