/*
 * Checks TLResourceList, a named store of resource bytes. Add appends an entry whose type is
 * upper-cased and whose value is all its pieces joined. Find returns the first entry whose whole
 * name matches, ignoring case. Resources() gives the one list shared by the program.
 */
#include "classes/resource_list.h"

#include <gtest/gtest.h>

namespace vendrisk {
namespace {

TEST(ResourceList, StoresTypeUpperCaseAndJoinsPieces) {
    TLResourceList list;
    // The pieces include an empty one and a two-byte view holding a NUL, so joining must keep the
    // exact bytes; the value "TPF0\0\xff" is 6 bytes long.
    list.Add("TForm1", "formData", {"TP", "", "F0", std::string_view("\0\xff", 2)});
    list.Add("Empty", "ico", {});
    const TLResource* form = list.Find("TForm1");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name, "TForm1");
    EXPECT_EQ(form->ValueType, "FORMDATA");
    EXPECT_EQ(form->Value, std::string("TPF0\0\xff", 6));
    EXPECT_EQ(list.Find("Empty")->Value, "");
}

TEST(ResourceList, FindsFirstEntryIgnoringCase) {
    TLResourceList list;
    list.Add("MainIcon", "ICO", {"first"});
    list.Add("MAINICON", "ICO", {"second"});  // appended, never replaces
    EXPECT_EQ(list.Find("mainicon")->Value, "first");
    EXPECT_EQ(list.Find("MAINICON")->Value, "first");
    // A prefix or a longer name never matches; only the whole name does.
    EXPECT_EQ(list.Find("MainIco"), nullptr);
    EXPECT_EQ(list.Find("MainIcons"), nullptr);
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[1].Value, "second");
}

TEST(ResourceList, FoundEntryStaysValidWhileMoreAreAdded) {
    TLResourceList list;
    list.Add("TForm1", "FORMDATA", {"TPF0"});
    const TLResource* form = list.Find("TForm1");
    for (int i = 0; i < 1000; ++i) {
        // Appended rather than "R" + ...: GCC 12 reports a false -Wrestrict on that form.
        list.Add(std::string("R").append(std::to_string(i)), "X", {"x"});
    }
    // Finding the entry again after a thousand more Adds must give the same pointer, so entries
    // must not move in memory as the list grows.
    EXPECT_EQ(form, list.Find("tform1"));
    EXPECT_EQ(form->Value, "TPF0");
}

TEST(ResourceList, ProgramWideListIsOne) {
    EXPECT_EQ(&Resources(), &Resources());
}

}  // namespace
}  // namespace vendrisk
