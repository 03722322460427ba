#include "classes/component.h"

#include <gtest/gtest.h>

#include "classes/exception.h"
#include "classes/stream.h"
#include "classes/text_compare.h"

namespace vendrisk {
namespace {

struct Probe : TComponent {
    using TComponent::TComponent;
    ~Probe() override { ++destroyed; }
    static inline int destroyed = 0;
};

TEST(Component, OwnerDestroysOwnedComponentsAndFindsThemIgnoringCase) {
    Probe::destroyed = 0;
    {
        TComponent owner(nullptr);
        auto* a = new Probe(&owner);
        a->SetName("Button1");
        auto* b = new Probe(&owner);
        b->SetName("Edit1");
        EXPECT_EQ(owner.ComponentCount(), 2);
        EXPECT_EQ(owner.FindComponent("button1"), a);
        EXPECT_EQ(owner.FindComponent("EDIT1"), b);
        EXPECT_EQ(owner.FindComponent("Edit2"), nullptr);
        delete a;  // an owned component deleted early leaves its owner's list
        EXPECT_EQ(owner.ComponentCount(), 1);
    }
    EXPECT_EQ(Probe::destroyed, 2);
}

TEST(Component, RejectsUnknownPropertiesAndWrongKinds) {
    TComponent c(nullptr);
    c.SetProperty("Name", std::string("Form1"));
    EXPECT_EQ(c.Name(), "Form1");
    EXPECT_THROW(c.SetProperty("Name", std::int64_t{3}), EReadError);
    EXPECT_THROW(c.SetProperty("Caption", std::string("x")), EReadError);
    EXPECT_THROW(c.SetEvent("OnClick", TNotifyEvent{}), EReadError);
}

// Names compare with ASCII letters without case and every other byte exactly; equality and the
// order of the maps that are looked up by name agree.
TEST(TextCompare, FoldsAsciiLettersOnlyAndOrdersAsItCompares) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool same;
    };
    const Case cases[] = {
        {"Button1Click", "button1click", true},
        {"TFORM1", "tform1", true},
        {"", "", true},
        {"Edit1", "Edit2", false},
        {"Edit", "Edit1", false},
        {"\xC9t\xE9", "\xE9T\xE9", false},  // no folding outside ASCII
        {"@", "`", false},                  // the bytes next to 'A' and 'a' stay themselves
        {"[", "{", false},
    };
    const TextLess less;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(SameText(c.a, c.b), c.same);
        EXPECT_EQ(SameText(c.b, c.a), c.same);
        EXPECT_EQ(!less(c.a, c.b) && !less(c.b, c.a), c.same);
        if (!c.same) {
            EXPECT_NE(less(c.a, c.b), less(c.b, c.a));
        }
    }
}

TEST(TextCompare, MethodTableFindsAHandlerWhateverTheCase) {
    TMethodTable methods;
    methods["Button1Click"] = 1;
    methods["Edit1KeyPress"] = 2;
    methods["button1click"] = 3;  // the same name: replaces the first
    EXPECT_EQ(methods.size(), 2u);
    ASSERT_NE(methods.find("BUTTON1CLICK"), methods.end());
    EXPECT_EQ(std::any_cast<int>(methods.find("BUTTON1CLICK")->second), 3);
    EXPECT_EQ(methods.find("Edit1KeyPres"), methods.end());
}

TEST(MemoryStream, KeepsBytesExactly) {
    TMemoryStream s;
    const char bytes[] = {'a', '\0', '\xff'};
    s.Reserve(3);
    s.Write(bytes, 3);
    EXPECT_EQ(s.Bytes(), std::string(bytes, 3));
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
}

}  // namespace
}  // namespace vendrisk
