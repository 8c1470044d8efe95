#include <gtest/gtest.h>

#include <QStandardPaths>

#ifdef POS_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests must not need a display or touch any folder.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TestApplication application(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("sarvelinto_pos_tests"));
    TestApplication::setOrganizationName(QStringLiteral("sarvelinto"));
    return RUN_ALL_TESTS();
}
