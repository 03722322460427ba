/*
 * Tests ReadComponentResource on forms that pass from text through WriteFormStream into the
 * reader, with TProbe and TProbeForm as the components. Probes log each property, placement and
 * Loaded call to the global Log and count live instances in Alive. A test can then check the order
 * of the reader's calls, and that a failed read destroys all it made. SetUp clears both globals
 * and fills the class registry and the method table before each test.
 */
#include "classes/component_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/component_registry.h"
#include "classes/exception.h"
#include "classes/form_stream.h"
#include "classes/form_text.h"

namespace vendrisk {
namespace {

std::vector<std::string> Log;  // what the components saw, in order
int Alive = 0;                 // probes not yet destroyed

// Takes any property but "Bogus", and OnClick as a notify event.
class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner) : TComponent(owner) { ++Alive; }
    ~TProbe() override { --Alive; }
    std::string_view ClassName() const override { return "TProbe"; }

    // "Bogus" is expected to raise "Unknown property Bogus" from UnknownProperty. "Items" raises
    // an EListError, which the reader must report as an EReadError naming X.Items.
    void SetProperty(std::string_view name, const TPropertyValue& value) override {
        if (name == "Bogus") {
            UnknownProperty(name);
        }
        if (name == "Items") {
            throw EListError("List index out of bounds");
        }
        Properties.emplace_back(name, value);
        // The entry uses Name(), so the Log also shows that the reader names a component before
        // setting its properties.
        Log.push_back(Name() + "." + std::string(name));
    }
    void SetEvent(std::string_view name, const std::any& handler) override {
        // Other events go to the base class, which is expected to raise "Unknown event". AsEvent
        // is expected to raise when the handler is not a TNotifyEvent, as FormKeyPress is not.
        if (name != "OnClick") {
            TComponent::SetEvent(name, handler);
        }
        OnClick = AsEvent<TNotifyEvent>(name, handler);
    }
    void SetParentComponent(TComponent* parent) override {
        Parent = parent;
        // The parent is dereferenced, so the reader must never pass null here. A nested probe logs
        // e.g. "Edit1 in GroupBox1".
        Log.push_back(Name() + " in " + parent->Name());
    }
    void Loaded() override { Log.push_back(Name() + " loaded"); }

    std::vector<std::pair<std::string, TPropertyValue>> Properties;
    TNotifyEvent OnClick;
    TComponent* Parent = nullptr;
};

class TProbeForm : public TProbe {
public:
    using TProbe::TProbe;
    // Differs from TProbe only in its class name, which is the name the reader compares the stored
    // root class against.
    std::string_view ClassName() const override { return "TProbeForm"; }
};

class ComponentReader : public ::testing::Test {
protected:
    void SetUp() override {
        Log.clear();
        Alive = 0;
        // TNothing's factory returns no component and TOwnerless's ignores the owner, giving the
        // reader's two factory checks one case each.
        RegisterComponentClass("TProbe", [](TComponent* owner) { return new TProbe(owner); });
        RegisterComponentClass("TNothing", [](TComponent*) { return nullptr; });
        RegisterComponentClass("TOwnerless", [](TComponent*) { return new TProbe(nullptr); });
        // FormKeyPress has the key-press signature, so binding it to OnClick is a handler of the
        // wrong kind.
        methods_["Button1Click"] = TNotifyEvent([this](TObject* sender) { clickedBy_ = sender; });
        methods_["FormKeyPress"] = TKeyPressEvent([](TObject*, char&) {});
    }

    void Read(TComponent& root, const std::string& text) {
        ReadComponentResource(root, WriteFormStream(ParseFormText(text)), methods_);
    }

    TMethodTable methods_;
    TObject* clickedBy_ = nullptr;
};

TEST_F(ComponentReader, BuildsNamedComponentsWithTheirSettingsAndEvents) {
    TProbeForm form(nullptr);
    // The lower-case tprobe and button1click check that class and method lookups ignore case.
    Read(form,
         "object Form1: TProbeForm\n"
         "  Caption = 'Vendrisk'\n"
         "  object GroupBox1: TProbe\n"
         "    Left = 0\n"
         "    object Edit1: TProbe\n"
         "      Text = 'http://'\n"
         "    end\n"
         "  end\n"
         "  object Button1: tprobe\n"
         "    Caption = 'Go!'\n"
         "    OnClick = button1click\n"
         "  end\n"
         "end\n");

    EXPECT_EQ(form.Name(), "Form1");
    ASSERT_EQ(form.ComponentCount(), 3);
    auto* group = dynamic_cast<TProbe*>(form.FindComponent("GroupBox1"));
    auto* edit = dynamic_cast<TProbe*>(form.FindComponent("Edit1"));
    auto* button = dynamic_cast<TProbe*>(form.FindComponent("Button1"));
    ASSERT_TRUE(group && edit && button);
    EXPECT_EQ(group->Owner(), &form);
    EXPECT_EQ(edit->Owner(), &form);  // the form owns every component, however deep
    // Parent follows the nesting in the text, unlike Owner.
    EXPECT_EQ(group->Parent, &form);
    EXPECT_EQ(edit->Parent, group);
    EXPECT_EQ(button->Parent, &form);
    EXPECT_EQ(edit->Properties[0].second, TPropertyValue(std::string("http://")));
    ASSERT_TRUE(button->OnClick);
    // The bound handler must reach Button1Click from methods_, which stores the sender.
    button->OnClick(button);
    EXPECT_EQ(clickedBy_, button);

    // Named and placed before the properties; each Loaded after everything was read.
    EXPECT_EQ(Log, (std::vector<std::string>{
                       "Form1.Caption", "GroupBox1 in Form1", "GroupBox1.Left",
                       "Edit1 in GroupBox1", "Edit1.Text", "Button1 in Form1", "Button1.Caption",
                       "GroupBox1 loaded", "Edit1 loaded", "Button1 loaded", "Form1 loaded"}));
}

// Each body comes after A, which holds B, so the failure strikes once components exist. The checks
// then demand an empty form, no surviving probe and no Loaded call.
TEST_F(ComponentReader, FailureNamesThePlaceAndLeavesNothingBehind) {
    struct Case {
        const char* body;  // what follows two good components inside the form
        const char* message;
    };
    const Case cases[] = {
        {"object X: TUnknown\nend\n", "Error reading X: class TUnknown not found"},
        {"object X: TProbe\nOnClick = Missing\nend\n",
         "Error reading X.OnClick: method Missing not found in TProbeForm"},
        {"object X: TProbe\nBogus = 1\nend\n", "Error reading X.Bogus: Unknown property Bogus"},
        {"object X: TProbe\nOnChange = Button1Click\nend\n",
         "Error reading X.OnChange: Unknown event OnChange"},
        {"object X: TProbe\nOnClick = FormKeyPress\nend\n",
         "Error reading X.OnClick: Handler of the wrong kind for event OnClick"},
        {"object X: TProbe\nItems = 1\nend\n", "Error reading X.Items: List index out of bounds"},
        {"object A: TProbe\nend\n", "Error reading A: duplicate component name"},
        {"object X: TNothing\nend\n", "Error reading X: class TNothing made no component"},
        {"object X: TOwnerless\nend\n",
         "Error reading X: class TOwnerless did not take the form as owner"},
        {"object X: TProbe\n object Y: TProbe\n  Bogus = 1\n end\nend\n",
         "Error reading Y.Bogus: Unknown property Bogus"},
    };
    for (const Case& c : cases) {
        Alive = 0;
        Log.clear();
        {
            TProbeForm form(nullptr);
            Alive = 0;  // count only what the reader creates
            std::string text = std::string("object Form1: TProbeForm\n") +
                               "object A: TProbe\nobject B: TProbe\nend\nend\n" + c.body + "end\n";
            try {
                Read(form, text);
                ADD_FAILURE() << c.body << ": read without a failure";
            } catch (const EReadError& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
            EXPECT_EQ(form.ComponentCount(), 0) << c.body;
            EXPECT_EQ(Alive, 0) << c.body;
            EXPECT_EQ(std::count(Log.begin(), Log.end(), "A loaded"), 0) << c.body;
        }
    }
}

TEST_F(ComponentReader, RootMustBeTheStoredClass) {
    TProbeForm form(nullptr);
    try {
        Read(form, "object Form1: TOtherForm\n  object A: TProbe\n  end\nend\n");
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "The stored form is of class TOtherForm, not TProbeForm");
    }
    // The mismatch leaves the form with no components and without the stored name Form1.
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_TRUE(form.Name().empty());
}

TEST_F(ComponentReader, DamagedStreamCreatesNothing) {
    TProbeForm form(nullptr);
    std::string bytes =
        WriteFormStream(ParseFormText("object Form1: TProbeForm\n object A: TProbe\n end\nend\n"));
    // Removing the last byte drops the root's final terminator, leaving a stream that ends too
    // early.
    bytes.pop_back();
    EXPECT_THROW(ReadComponentResource(form, bytes, methods_), EReadError);
    EXPECT_EQ(form.ComponentCount(), 0);
}

}  // namespace
}  // namespace vendrisk
