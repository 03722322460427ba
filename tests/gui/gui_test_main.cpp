#include <gtest/gtest.h>

#include <cstdlib>

#include "gui/application.h"

// One application object (and so one QApplication) for every test of the executable.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vendrisk::TApplication application(argc, argv);
    application.Initialize();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
