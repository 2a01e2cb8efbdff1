#include <gtest/gtest.h>
#include <QGuiApplication>
#include <cstring>

// GoogleTest with a Qt application, so timers, coroutines and windows work.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing needs no display: ctest lists every binary, also outside the X server.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
#ifdef GS_OFFSCREEN_BY_DEFAULT
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
