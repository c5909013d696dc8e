#include "tests/support/PrivateHome.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Before Qt starts, and in test discovery at build time too: Qt reads its
    // runtime folder at start-up, and the open dialog keeps its history in
    // the configuration folder.
    const testsupport::PrivateHome home;
    // The window tests are headless wherever they run, test discovery included.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
