#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "window/progress_text.h"

namespace vendrisk {
namespace {

// Run with LC_ALL set to a locale and EXPECTED_DECIMAL_SEPARATOR to its separator.
TEST(UserDecimalSeparatorTest, IsTheLocalesSeparatorReadOnce) {
    const char* expected = std::getenv("EXPECTED_DECIMAL_SEPARATOR");
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(UserDecimalSeparator(), expected);
    EXPECT_EQ(&UserDecimalSeparator(), &UserDecimalSeparator());
    EXPECT_EQ(ProgressText("a.zip", 1024, 4096, UserDecimalSeparator()),
              std::string("a.zip 1KB of 4KB  25") + expected + "00 %");
}

}  // namespace
}  // namespace vendrisk
