// Drives the harness (the runner's own sources with the fake engine) as a separate process under
// Wine and checks what the runner did: the window it made, the messages, the exit codes and the
// executable's resources. Prints one "ok" or "not ok" line per check and a summary line.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The harness's main window is found by this class name together with its process id.
constexpr const wchar_t* kMainWindowClass = L"SARVELINTO_POS_MAIN_WINDOW";
// The value AppsUseLightTheme under this key is what setLightTheme writes and what the runner's
// title-bar choice depends on.
constexpr const wchar_t* kPersonalizeKey
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
// Default for every wait, in milliseconds.
constexpr DWORD kWait = 15000;

// Totals for the summary line; main returns 1 when g_failed is not zero.
int g_passed = 0;
int g_failed = 0;

// The detail is printed only on failure, after ": ". The flush keeps lines already written if the
// run is killed.
void check(const std::string& name, bool ok, const std::string& detail = {})
{
    if (ok) {
        ++g_passed;
        std::printf("ok - %s\n", name.c_str());
    } else {
        ++g_failed;
        std::printf("not ok - %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    std::fflush(stdout);
}

// Two passes: the first asks for the byte length, the second fills a string of exactly that size.
// Empty text returns early, because a zero length cannot be told apart from a failed call.
std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
        length, nullptr, nullptr);
    return bytes;
}

// The path up to the last backslash, which is the folder holding this test and the harness
// executable.
std::wstring ownFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// "left,top widthxheight": RECT {15, 15, 1935, 1095} gives "15,15 1920x1080".
std::string rectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " "
        + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Polls every 20 ms and checks once more after the deadline, so a condition that turns true at the
// very end still passes.
bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds = kWait)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end) {
        if (condition())
            return true;
        Sleep(20);
    }
    return condition();
}

// Null deletes the value, for the case where the runner finds no value at all.
void setLightTheme(const DWORD* value)
{
    if (value) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, value,
            sizeof(*value));
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
    }
}

// One start of the harness with its switches, its log and its process.
class Harness {
public:
    // Each run has its own log, named by this process's id and a run counter; any old file of that
    // name is removed first.
    Harness(const std::wstring& arguments, const std::map<std::wstring, std::wstring>& switches)
    {
        static int runs = 0;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_logPath = std::wstring(temp) + L"runner_harness_" + std::to_wstring(GetCurrentProcessId())
            + L"_" + std::to_wstring(++runs) + L".log";
        DeleteFileW(m_logPath.c_str());

        // The child inherits this process's environment, so switches left from an earlier run must
        // be cleared before this run's are set.
        const wchar_t* names[] = {L"FAKE_ENGINE_DPI", L"FAKE_ENGINE_FAIL", L"FAKE_ENGINE_NO_FRAME"};
        for (const wchar_t* name : names)
            SetEnvironmentVariableW(name, nullptr);
        for (const auto& [name, value] : switches)
            SetEnvironmentVariableW(name.c_str(), value.c_str());
        SetEnvironmentVariableW(L"FAKE_ENGINE_LOG", m_logPath.c_str());

        const std::wstring program = ownFolder() + L"\\sarvelinto_pos_harness.exe";
        // The program is quoted and the arguments are appended as given, each string starting with
        // its own separating space.
        std::wstring commandLine = L"\"" + program + L"\"" + arguments;
        STARTUPINFOW startup {};
        startup.cb = sizeof(startup);
        // Started from another folder: the runner must find its files beside itself.
        m_started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
            nullptr, temp, &startup, &m_process);
    }

    // A harness still running is killed with exit code 99 before its handles and its log are
    // released.
    ~Harness()
    {
        if (!m_started)
            return;
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_process.hProcess, 99);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
        DeleteFileW(m_logPath.c_str());
    }

    bool started() const { return m_started; }

    // Walks the top-level windows until one belongs to the harness process and has the runner's
    // class; returning FALSE ends the walk.
    HWND mainWindow() const
    {
        struct Search {
            DWORD process;
            HWND found;
        } search {m_process.dwProcessId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                if (process == s->process && std::wstring(name) == kMainWindowClass) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    HWND waitForMainWindow() const
    {
        HWND window = nullptr;
        // Null when no such window appears within kWait.
        waitUntil([&] { return (window = mainWindow()) != nullptr; });
        return window;
    }

    // The exit code, or -1 when the process is still running after the wait.
    long exitCode(DWORD milliseconds = kWait) const
    {
        if (!m_started || WaitForSingleObject(m_process.hProcess, milliseconds) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<long>(code);
    }

    DWORD threadId() const { return m_process.dwThreadId; }

    // Reads the file afresh on every call, so each check sees everything logged so far, with line
    // endings stripped.
    std::vector<std::string> log() const
    {
        std::vector<std::string> lines;
        FILE* file = _wfopen(m_logPath.c_str(), L"rb");
        if (!file)
            return lines;
        char buffer[4096];
        while (std::fgets(buffer, sizeof(buffer), file)) {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        std::fclose(file);
        return lines;
    }

    bool logged(const std::string& line) const
    {
        const auto lines = log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // A plain prefix test: "argument" also matches the "arguments N" count line, which the
    // argument checks rely on.
    std::vector<std::string> loggedWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : log()) {
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        }
        return found;
    }

private:
    std::wstring m_logPath;
    PROCESS_INFORMATION m_process {};
    bool m_started = false;
};

// Joins log lines with " | " into one detail string for a failed check.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " | ") + line;
    return text;
}

// Searches from `from`, so chained calls can check that lines come in order; -1 when the line is
// absent.
int indexOf(const std::vector<std::string>& lines, const std::string& line, int from = 0)
{
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[static_cast<std::size_t>(i)] == line)
            return i;
    }
    return -1;
}

const UINT kCommand = RegisterWindowMessageW(L"FakeEngineCommand");

// Four 16-bit fields, left in the lowest, matching how the fake engine unpacks command 2.
LPARAM packedRect(int left, int top, int width, int height)
{
    const unsigned long long packed = static_cast<unsigned long long>(left)
        | static_cast<unsigned long long>(top) << 16 | static_cast<unsigned long long>(width) << 32
        | static_cast<unsigned long long>(height) << 48;
    return static_cast<LPARAM>(packed);
}

// Dark is set before the start, so the very first title-bar call must already ask for dark mode.
void mainRun()
{
    const DWORD dark = 0;
    setLightTheme(&dark);
    // The command line splits into two arguments, "a b" and "é", which the engine logs in hex as
    // 612062 and c3a9.
    Harness harness(L" \"a b\" \u00e9", {{L"FAKE_ENGINE_DPI", L"144"}});
    check("harness starts", harness.started());
    HWND window = harness.waitForMainWindow();
    check("main window exists", window != nullptr);
    if (!window)
        return;
    check("main window shown after the first frame",
        waitUntil([&] { return IsWindowVisible(window) != FALSE; }));

    RECT frame {};
    GetWindowRect(window, &frame);
    // At 144 DPI, 1.5 times the 96-DPI run's 10,10 1280x720: 15,15 1920x1080.
    check("window at (15,15) 1920x1080 on a 144 DPI monitor", rectText(frame) == "15,15 1920x1080",
        rectText(frame));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    check("window title", std::wstring(title) == L"sarvelinto_pos", utf8(title));

    const auto lines = harness.log();
    // The runner must ask for a redraw, and the frame that follows must be drawn while the main
    // window is still hidden.
    const int redraw = indexOf(lines, "redraw requested");
    const int frameDrawn = indexOf(lines, "frame drawn, main window visible 0");
    check("hidden until the engine has drawn its first frame", redraw >= 0 && frameDrawn > redraw,
        joined(lines));

    RECT client {};
    GetClientRect(window, &client);
    const std::string controllerSize
        = "controller " + std::to_string(client.right) + "x" + std::to_string(client.bottom);
    // The first "controller" line must carry the client width and height measured here.
    check("view controller made for the client area",
        !harness.loggedWith("controller ").empty()
            && harness.loggedWith("controller ").front() == controllerSize,
        joined(harness.loggedWith("controller ")) + " vs " + controllerSize);

    const std::vector<std::string> expectedPlugins = {"AudioPlaybackPlugin", "ConnectivityPlugin",
        "FileSelectorPlugin", "PosPrinterPlugin", "SecureStoragePlugin", "PermissionsPlugin",
        "PrintingPlugin", "CrashReportingPlugin", "SharePlugin", "UrlLauncherPlugin"};
    std::vector<std::string> registrars;
    std::vector<std::string> plugins;
    for (const std::string& name : expectedPlugins) {
        registrars.push_back("registrar " + name);
        plugins.push_back("plugin " + name + " got " + name);
    }
    // Registrars must be asked for in the order of expectedPlugins, and each plugin must receive
    // the registrar made for its own name.
    check("registrars asked for in order", harness.loggedWith("registrar ") == registrars,
        joined(harness.loggedWith("registrar ")));
    check("each plugin gets its own registrar", harness.loggedWith("plugin ") == plugins,
        joined(harness.loggedWith("plugin ")));

    check("arguments arrive as UTF-8 without the program",
        harness.loggedWith("argument")
            == std::vector<std::string> {"arguments 2", "argument 612062", "argument c3a9"},
        joined(harness.loggedWith("argument")));

    // The harness was started with the temp folder as its working folder, so these paths show the
    // runner builds them from its own executable's folder; the entry point must be empty.
    const std::string folder = utf8(ownFolder());
    check("data paths beside the executable, not the working folder",
        harness.logged("project assets " + folder + "\\data\\assets")
            && harness.logged("project icu " + folder + "\\data\\icudtl.dat")
            && harness.logged("project library " + folder + "\\data\\app.so")
            && harness.logged("project entry []"),
        joined(harness.loggedWith("project ")));

    // Exactly one call so far, made at start-up.
    check("dark title bar for AppsUseLightTheme 0",
        harness.loggedWith("dwm ") == std::vector<std::string> {"dwm 20 size 4 value 1"},
        joined(harness.loggedWith("dwm ")));
    const DWORD light = 1;
    setLightTheme(&light);
    // SendMessageW returns only after the window procedure is done, so the new log line is already
    // written.
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    check("colour change reads the value again: 1 turns dark mode off",
        harness.loggedWith("dwm ").size() == 2
            && harness.loggedWith("dwm ").back() == "dwm 20 size 4 value 0",
        joined(harness.loggedWith("dwm ")));
    setLightTheme(nullptr);
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    // With the value deleted no further call is made, so the count stays at 2.
    check("missing value leaves the title bar alone", harness.loggedWith("dwm ").size() == 2,
        joined(harness.loggedWith("dwm ")));

    const LRESULT answer = SendMessageW(window, kCommand, 1, 0);
    check("the engine's answer to a message wins", answer == 0x5EE, std::to_string(answer));

    // The engine answers by sending WM_DPICHANGED back to the window, so the move has finished
    // before this call returns.
    SendMessageW(window, kCommand, 2, packedRect(100, 50, 1600, 900));
    GetWindowRect(window, &frame);
    check("WM_DPICHANGED moves to the suggested rectangle", rectText(frame) == "100,50 1600x900",
        rectText(frame));
    GetClientRect(window, &client);
    const auto afterDpi = harness.log();
    // The order must be: DPI change offered, then WM_SIZE offered after it, then the view resized
    // to the new client area after that.
    const int dpiOffered = indexOf(afterDpi, "offered WM_DPICHANGED");
    const int sizeOffered = indexOf(afterDpi, "offered WM_SIZE", dpiOffered);
    const std::string viewSize
        = "view size " + std::to_string(client.right) + " " + std::to_string(client.bottom);
    const int viewResized = indexOf(afterDpi, viewSize, sizeOffered);
    check("the engine sees WM_SIZE before the view is resized to the client area",
        dpiOffered >= 0 && sizeOffered > dpiOffered && viewResized > sizeOffered, joined(afterDpi));

    SendMessageW(window, WM_FONTCHANGE, 0, 0);
    check("WM_FONTCHANGE reloads the engine's fonts", harness.logged("fonts reloaded"));

    // The view first loses focus, so finding focus on a child of the main window afterwards shows
    // WM_ACTIVATE put it there.
    SendMessageW(window, kCommand, 3, 0);
    GUITHREADINFO thread {};
    thread.cbSize = sizeof(thread);
    GetGUIThreadInfo(harness.threadId(), &thread);
    const HWND unfocused = thread.hwndFocus;
    SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    GetGUIThreadInfo(harness.threadId(), &thread);
    check("activation puts the focus into the view",
        unfocused == nullptr && thread.hwndFocus != nullptr
            && GetParent(thread.hwndFocus) == window);

    // Posted so the harness closes through its own loop; exitCode waits up to kWait for the
    // process to end.
    PostMessageW(window, WM_CLOSE, 0, 0);
    const long code = harness.exitCode();
    check("closing the window exits with 0", code == 0, std::to_string(code));
    check("closing releases the engine", harness.logged("controller released"));
}

void noFrameRun()
{
    Harness harness(L"", {{L"FAKE_ENGINE_NO_FRAME", L"1"}});
    HWND window = harness.waitForMainWindow();
    check("main window exists without a frame", window != nullptr);
    if (!window)
        return;
    // Gives a frame time to arrive, so the window's staying hidden is shown by waiting, not just
    // by checking too early.
    Sleep(1000);
    check("no frame, no window on screen", !IsWindowVisible(window));
    RECT frame {};
    GetWindowRect(window, &frame);
    // No FAKE_ENGINE_DPI here, so the engine reports 96.
    check("window at (10,10) 1280x720 on a 96 DPI monitor", rectText(frame) == "10,10 1280x720",
        rectText(frame));
    check("no arguments give an empty list", harness.logged("arguments 0"),
        joined(harness.loggedWith("argument")));
    PostMessageW(window, WM_CLOSE, 0, 0);
    const long code = harness.exitCode();
    check("closing a window never shown exits with 0", code == 0, std::to_string(code));
}

// With either part failing, the harness must exit with 1 before registering any plugin or drawing
// any frame, and still release the controller.
void failedRun(const std::wstring& part, const std::wstring& arguments = L"")
{
    Harness harness(arguments, {{L"FAKE_ENGINE_FAIL", part}});
    const long code = harness.exitCode();
    const std::string name = utf8(part);
    check("the " + name + " failing to start exits with 1", code == 1, std::to_string(code));
    check("the " + name + " failing: no plugin registered and nothing shown",
        harness.loggedWith("registrar ").empty() && harness.loggedWith("frame ").empty()
            && harness.logged("controller released"),
        joined(harness.log()));
    if (!arguments.empty()) {
        // The middle argument holds a lone surrogate: "x" and "y" come through as 78 and 79, and
        // the one between them arrives empty.
        check("an argument that is not valid UTF-16 arrives as an empty one in its place",
            harness.loggedWith("argument")
                == std::vector<std::string> {"arguments 3", "argument 78", "argument ",
                    "argument 79"},
            joined(harness.loggedWith("argument")));
    }
}

// Empty when the resource is missing or cannot be locked.
std::string resourceText(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

// Looks in the string table for language 0x0409 and code page 0x04e4, which is 1252 in decimal.
std::string versionText(const std::vector<char>& block, const std::wstring& key)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\040904e4\\" + key;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    return utf8(static_cast<const wchar_t*>(value));
}

// Reads the executable's version block and resources from the file without starting it.
void resources()
{
    const std::wstring program = ownFolder() + L"\\sarvelinto_pos_harness.exe";
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    std::vector<char> block(size);
    check("version block present",
        size > 0 && GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
    void* translation = nullptr;
    UINT length = 0;
    // The translation value is a pair of WORDs, language then code page, so at least 4 bytes must
    // come back.
    VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &length);
    check("version language 0x0409, code page 1252",
        length >= 4 && static_cast<const WORD*>(translation)[0] == 0x0409
            && static_cast<const WORD*>(translation)[1] == 1252);
    const std::map<std::wstring, std::string> expected
        = {{L"FileDescription", "sarvelinto_pos"}, {L"InternalName", "sarvelinto_pos"},
            {L"ProductName", "sarvelinto_pos"}, {L"OriginalFilename", "sarvelinto_pos.exe"},
            {L"FileVersion", "1.2.5+39"}, {L"ProductVersion", "1.2.5+39"}};
    for (const auto& [key, text] : expected) {
        const std::string actual = versionText(block, key);
        check("version " + utf8(key), actual == text, actual);
    }

    // Loaded only as data, so its resources can be read without running any of its code.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const std::string manifest = resourceText(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    const char* required[] = {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"};
    for (const char* text : required)
        check(std::string("manifest has ") + text, manifest.find(text) != std::string::npos);

    // GRPICONDIR: reserved, type 1, count; then per image width, height, colours, reserved,
    // planes, bit count, size, id.
    const std::string group = resourceText(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    // Offsets by the layout above: byte 2 is the type, 4 the count, 6 and 7 the first image's
    // width and height, 12 and 13 its bit count, and 20 bytes hold the header and one entry.
    const auto* bytes = reinterpret_cast<const unsigned char*>(group.data());
    check("icon group 101: one 48x48 image with 32-bit colour",
        group.size() >= 20 && bytes[2] == 1 && bytes[4] == 1 && bytes[6] == 48 && bytes[7] == 48
            && (bytes[12] | bytes[13] << 8) == 32);
    FreeLibrary(module);
}

} // namespace

// The resource checks need no running process and come first; then each run starts its own harness
// process.
int main()
{
    resources();
    mainRun();
    noFrameRun();
    failedRun(L"engine");
    // An unpaired surrogate between two plain arguments.
    failedRun(L"view", L" x \xD800 y");
    std::printf("wine tests: %d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
