// The window tests need one application object for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

#include "AppSetup.h"

int main(int argc, char** argv) {
    // Listing the tests also creates the application, with or without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    SetUpApplication(app);
    return RUN_ALL_TESTS();
}
