#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef POS_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

namespace {

// ctest runs a whole suite per process and passes how many tests its filter must select
// (--expect_tests=N); a filter that selects fewer or more fails the run instead of passing.
// Returns -1 when the option is absent, and takes it out of argv.
int takeExpectedTestCount(int& argc, char** argv)
{
    constexpr const char* option = "--expect_tests=";
    const std::size_t length = std::strlen(option);
    int expected = -1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, length) == 0)
            expected = std::atoi(argv[i] + length);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return expected;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int expected = takeExpectedTestCount(argc, argv);
    // Listing the tests must not need a display or touch any folder.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TestApplication application(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("sarvelinto_pos_tests"));
    TestApplication::setOrganizationName(QStringLiteral("sarvelinto"));
    const int result = RUN_ALL_TESTS();
    const int selected = ::testing::UnitTest::GetInstance()->test_to_run_count();
    if (expected >= 0 && selected != expected) {
        std::fprintf(
            stderr, "The filter selected %d tests where %d were listed.\n", selected, expected);
        return 1;
    }
    return result;
}
