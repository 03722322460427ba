#include "classes/component.h"

#include <gtest/gtest.h>

#include "classes/exception.h"
#include "classes/stream.h"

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
