#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "classes/object.h"
#include "classes/text_compare.h"

namespace vendrisk {

// A stored property value, as the component stream carries it.
struct TIdent {  // an enumeration value or the name of an event handler
    std::string Name;
    bool operator==(const TIdent&) const = default;
};
struct TSetValue {  // a set such as [akTop, akLeft]
    std::vector<std::string> Members;
    bool operator==(const TSetValue&) const = default;
};
using TPropertyValue = std::variant<std::int64_t, bool, std::string, TIdent, TSetValue>;

// The handler methods of a form, by name. C++ has no published methods, so each form lists its
// handlers here; a stored event is bound by looking its handler name up in this table, without
// regard to ASCII case. The value holds the event's std::function type (TNotifyEvent, ...).
using TMethodTable = std::map<std::string, std::any, TextLess>;

// A named object that owns the components created with it as owner and destroys them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    // The class name a stored form gives this component's class ("TForm1", "TButton"). A stream
    // read into an existing root must name the root's class.
    virtual std::string_view ClassName() const { return "TComponent"; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    TComponent* Owner() const { return owner_; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Component(int index) const {
        return components_.at(static_cast<std::size_t>(index));
    }
    // The owned component of that name (compared ignoring ASCII case), or nullptr.
    TComponent* FindComponent(std::string_view name) const;

    // Sets one stored property ("Caption", "Request.Accept", ...). Raises EReadError for a property
    // the class does not have or a value of the wrong kind.
    virtual void SetProperty(std::string_view name, const TPropertyValue& value);
    // Binds one stored event ("OnClick", ...) to a handler found in the root's method table.
    // Raises EReadError for an unknown event or a handler of the wrong kind.
    virtual void SetEvent(std::string_view name, const std::any& handler);
    // Called by the stream reader for an object stored inside another: a control takes the
    // enclosing control as its parent, a menu item joins the enclosing menu. Does nothing by
    // default.
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }
    // Called once every object of a stream has been read and bound.
    virtual void Loaded() {}

protected:
    // Helpers for SetProperty overrides: the value as the expected kind, or EReadError.
    static std::int64_t AsInteger(std::string_view name, const TPropertyValue& value);
    static bool AsBoolean(std::string_view name, const TPropertyValue& value);
    static const std::string& AsString(std::string_view name, const TPropertyValue& value);
    static const std::string& AsIdent(std::string_view name, const TPropertyValue& value);
    static const std::vector<std::string>& AsSet(std::string_view name,
                                                 const TPropertyValue& value);
    template <typename Event>
    static Event AsEvent(std::string_view name, const std::any& handler);
    [[noreturn]] static void UnknownProperty(std::string_view name);

private:
    void InsertComponent(TComponent* component) { components_.push_back(component); }
    void RemoveComponent(TComponent* component);

    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;  // owned, in creation order
};

[[noreturn]] void RaiseWrongEventKind(std::string_view name);

template <typename Event>
Event TComponent::AsEvent(std::string_view name, const std::any& handler) {
    if (const Event* event = std::any_cast<Event>(&handler)) {
        return *event;
    }
    RaiseWrongEventKind(name);
}

}  // namespace vendrisk
