#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The windows run for real, only without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
