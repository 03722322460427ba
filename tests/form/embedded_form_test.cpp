#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "classes/form_stream.h"
#include "classes/form_text.h"
#include "forms/kSampleForm.h"

namespace vendrisk {
namespace {

// The bytes compiled into the program at build time are the stream of the text in the repository.
TEST(EmbeddedForm, HoldsTheStreamOfTheTextForm) {
    std::ifstream in(VENDRISK_SAMPLE_FORM, std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();

    EXPECT_TRUE(kSampleForm.starts_with("TPF0"));
    EXPECT_EQ(kSampleForm, WriteFormStream(ParseFormText(text.str())));
}

}  // namespace
}  // namespace vendrisk
