/*
 * Checks the start-up helpers: DPI scaling and area fitting of the main window, the title bar
 * choice, project path resolution and the native plugin order. It also checks runStartup itself
 * through FakePort, which records each StartupPort call and returns configurable answers. The
 * sequence tests compare the whole recorded call list, so they fix the order of steps as well as
 * the exit code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_plugins.h"
#include "project.h"
#include "startup.h"
#include "window_metrics.h"

namespace {

using startup::WindowGeometry;

struct DpiCase {
    unsigned dpi;
    WindowGeometry expected;
};

class DpiScaling : public testing::TestWithParam<DpiCase> { };

TEST_P(DpiScaling, MainWindowIsScaledAndTruncated)
{
    EXPECT_EQ(startup::scaledToDpi(startup::kMainWindow, GetParam().dpi), GetParam().expected);
}

// Each value is scaled by dpi/96 and truncated. For example, 120 gives ×1.25: 10 becomes 12.5,
// truncated to 12, and 1280×720 becomes 1600×900; 168 gives ×1.75, so 1280 becomes 2240.
INSTANTIATE_TEST_SUITE_P(Monitors, DpiScaling,
    testing::Values(DpiCase {96, {{10, 10}, {1280, 720}}}, DpiCase {120, {{12, 12}, {1600, 900}}},
        DpiCase {144, {{15, 15}, {1920, 1080}}},
        // 17.5 is truncated toward zero, never rounded up.
        DpiCase {168, {{17, 17}, {2240, 1260}}},
        // An unknown DPI is the base DPI.
        DpiCase {0, {{10, 10}, {1280, 720}}}),
    [](const testing::TestParamInfo<DpiCase>& info) {
        // Test names come out as dpi96, dpi120, and so on; dpi0 is the unknown case.
        return "dpi" + std::to_string(info.param.dpi);
    });

TEST(DpiScaling, NegativeOriginTruncatesTowardZero)
{
    // At ×1.75, -10 becomes -17.5 → -17 and -3 becomes -5.25 → -5, while 3 becomes 5.25 → 5 and 5
    // becomes 8.75 → 8. Both signs truncate toward zero.
    EXPECT_EQ(startup::scaledToDpi({{-10, -3}, {3, 5}}, 168), (WindowGeometry {{-17, -5}, {5, 8}}));
}

TEST(WindowFit, TheMainWindowFitsTheScreensAvailableArea)
{
    struct Case {
        WindowGeometry area;
        WindowGeometry expected;
    };
    // The window is kept when it fits; otherwise each side is clamped to the area and the origin
    // is moved inside it. For example, in 1366×728 the window at y 10 would end at 730, so y
    // becomes 728−720 = 8. In the 64,28 area, y 10 lies above the top, so it becomes 28, and
    // 28+720 fits in 740+28.
    const Case cases[] = {
        // Room enough: as asked for.
        {{{0, 0}, {1920, 1080}}, startup::kMainWindow},
        {{{0, 0}, {1290, 730}}, startup::kMainWindow},
        // A 1366 x 768 screen with a 40 px panel: moved up so as to end above the panel.
        {{{0, 0}, {1366, 728}}, {{10, 8}, {1280, 720}}},
        // 1024 x 768: as wide as the screen.
        {{{0, 0}, {1024, 768}}, {{0, 10}, {1024, 720}}},
        // Smaller than the window on both sides: the whole area.
        {{{0, 0}, {800, 600}}, {{0, 0}, {800, 600}}},
        // A panel on the top and one on the left: below and beside them.
        {{{64, 28}, {960, 740}}, {{64, 28}, {960, 720}}},
        // A second screen to the right of the first.
        {{{1920, 0}, {1024, 768}}, {{1920, 10}, {1024, 720}}},
        // An unknown area changes nothing.
        {{{0, 0}, {0, 0}}, startup::kMainWindow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startup::fittedToArea(startup::kMainWindow, c.area), c.expected)
            << c.area.origin.x << "," << c.area.origin.y << " " << c.area.size.width << "x"
            << c.area.size.height;
    }
}

TEST(TitleBar, FollowsAppsUseLightTheme)
{
    // 0 gives a dark title bar, any other value shown gives a light one, and a missing value
    // leaves the choice open.
    EXPECT_EQ(startup::darkTitleBarFor(0u), std::optional<bool>(true));
    EXPECT_EQ(startup::darkTitleBarFor(1u), std::optional<bool>(false));
    EXPECT_EQ(startup::darkTitleBarFor(2u), std::optional<bool>(false));
    EXPECT_EQ(startup::darkTitleBarFor(std::nullopt), std::nullopt);
}

TEST(Project, PathsInTheDataFolderBesideTheExecutable)
{
    // Each path is the executable folder, the separator, the data folder and the file name.
    const startup::Project windows = startup::resolvedAgainst(
        startup::makeProject(startup::kDataFolder, '\\'), "C:\\Program Files\\pos", '\\');
    EXPECT_EQ(windows.assetsPath, "C:\\Program Files\\pos\\data\\assets");
    EXPECT_EQ(windows.icuDataPath, "C:\\Program Files\\pos\\data\\icudtl.dat");
    EXPECT_EQ(windows.appLibraryPath, "C:\\Program Files\\pos\\data\\app.so");
    // This configuration sets no entry point.
    EXPECT_TRUE(windows.entryPoint.empty());

    const startup::Project posix = startup::resolvedAgainst(
        startup::makeProject(startup::kDataFolder, '/'), "/opt/pos/", '/');
    EXPECT_EQ(posix.appLibraryPath, "/opt/pos/data/app.so");
}

TEST(Project, WithoutAnExecutableFolderThePathsStayRelative)
{
    const startup::Project project = startup::makeProject(startup::kDataFolder, '\\');
    // An empty executable folder returns the project unchanged.
    EXPECT_EQ(startup::resolvedAgainst(project, "", '\\'), project);
    EXPECT_EQ(project.assetsPath, "data\\assets");
}

TEST(Project, AbsolutePathsAreKept)
{
    // Absolute means a leading slash, a UNC prefix, or a drive letter followed by either
    // separator. "D:app.so" has no separator after the drive, so it is not absolute.
    for (const char* path : {"/srv/app.so", "\\\\server\\share\\app.so", "D:\\app.so", "d:/app.so"})
        EXPECT_TRUE(startup::isAbsolutePath(path)) << path;
    for (const char* path : {"data\\app.so", "data/app.so", "D:app.so", ""})
        EXPECT_FALSE(startup::isAbsolutePath(path)) << path;

    startup::Project project;
    project.appLibraryPath = "D:\\libs\\app.so";
    // An absolute library path is not joined to the executable folder.
    EXPECT_EQ(
        startup::resolvedAgainst(project, "C:\\pos", '\\').appLibraryPath, "D:\\libs\\app.so");
}

TEST(NativePlugins, RegisteredInTheirFixedOrder)
{
    std::vector<std::string> roles;
    for (const startup::NativePlugin& plugin : startup::kNativePlugins)
        roles.emplace_back(plugin.role);
    // The list fixes both the registration order and the count of ten plugins.
    EXPECT_EQ(roles,
        (std::vector<std::string> {"audio playback", "network connectivity", "file selection",
            "POS printer access", "secure storage", "permissions", "printing", "crash reporting",
            "sharing", "URL launching"}));
}

// Records every step the start-up sequence asks for.
class FakePort final : public startup::StartupPort {
public:
    // The defaults describe the successful path: parent console found, no debugger, window
    // created, loop returning 0.
    bool parentConsole = true;
    bool debugger = false;
    bool windowCreated = true;
    int loopResult = 0;
    std::vector<std::string> calls;
    startup::Project project;
    std::string title;
    WindowGeometry geometry;

    bool attachParentConsole() override
    {
        calls.push_back("attach console");
        return parentConsole;
    }
    bool debuggerPresent() override
    {
        calls.push_back("debugger?");
        return debugger;
    }
    void openDebugConsole() override { calls.push_back("open console"); }
    void initializeCom() override { calls.push_back("COM init"); }
    void uninitializeCom() override { calls.push_back("COM release"); }
    std::string executableFolder() override { return "C:\\pos"; }
    char pathSeparator() const override { return '\\'; }
    // One argument has a space and one has non-ASCII bytes, to show both reach entryArguments
    // unchanged.
    std::vector<std::string> commandLineArguments() override { return {"a b", "\xc3\xa9"}; }
    bool createMainWindow(const startup::Project& p, std::string_view t, WindowGeometry g) override
    {
        calls.push_back("create window");
        project = p;
        title = std::string(t);
        geometry = g;
        return windowCreated;
    }
    int runMessageLoop() override
    {
        calls.push_back("message loop");
        return loopResult;
    }
    void destroyMainWindow() override { calls.push_back("destroy window"); }
};

TEST(Startup, RunsTheLoopAndExitsWithZeroWhenTheWindowCloses)
{
    FakePort port;
    EXPECT_EQ(startup::runStartup(port), startup::kExitClosed);
    // COM is released before the window is destroyed, and both happen after the loop.
    EXPECT_EQ(port.calls,
        (std::vector<std::string> {"attach console", "COM init", "create window", "message loop",
            "COM release", "destroy window"}));
    EXPECT_EQ(port.title, "sarvelinto_pos");
    EXPECT_EQ(port.geometry, startup::kMainWindow);
    // The executable folder "C:\pos" is joined with the data folder.
    EXPECT_EQ(port.project.appLibraryPath, "C:\\pos\\data\\app.so");
    EXPECT_EQ(port.project.entryArguments, (std::vector<std::string> {"a b", "\xc3\xa9"}));
}

TEST(Startup, WindowOrEngineFailureExitsWithOneWithoutTheLoop)
{
    FakePort port;
    port.windowCreated = false;
    // When window creation fails, the loop and the COM release are skipped, but the window is
    // still destroyed.
    EXPECT_EQ(startup::runStartup(port), startup::kExitStartFailed);
    EXPECT_EQ(port.calls,
        (std::vector<std::string> {
            "attach console", "COM init", "create window", "destroy window"}));
}

TEST(Startup, TheLoopsExitCodeIsTheProcesss)
{
    FakePort port;
    port.loopResult = 1;
    // The loop's result becomes runStartup's return value unchanged.
    EXPECT_EQ(startup::runStartup(port), 1);
}

TEST(Startup, ConsoleChoice)
{
    struct Case {
        bool parent;
        bool debugger;
        std::vector<std::string> consoleCalls;
    };
    // The debugger is asked about only when no parent console was attached, and a console is
    // opened only when one is present.
    const Case cases[] = {
        {true, true, {"attach console"}},
        {false, true, {"attach console", "debugger?", "open console"}},
        {false, false, {"attach console", "debugger?"}},
    };
    for (const Case& c : cases) {
        FakePort port;
        port.parentConsole = c.parent;
        port.debugger = c.debugger;
        startup::runStartup(port);
        // Takes as many leading calls as the case expects console steps, so the next call must be
        // the COM init.
        const std::vector<std::string> before(
            port.calls.begin(), port.calls.begin() + static_cast<long>(c.consoleCalls.size()));
        EXPECT_EQ(before, c.consoleCalls) << c.parent << c.debugger;
        EXPECT_EQ(port.calls[c.consoleCalls.size()], "COM init");
    }
}

} // namespace
