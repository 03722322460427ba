#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "gui/application.h"
#include "window/main_window.h"

// One application object and one window module for the whole run, as in the program.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    ::testing::InitGoogleTest(&argc, argv);
    vendrisk::InitializeMainWindowModule();
    vendrisk::TApplication application(argc, argv);
    application.Initialize();
    const int status = RUN_ALL_TESTS();
    vendrisk::FinalizeMainWindowModule();
    return status;
}
