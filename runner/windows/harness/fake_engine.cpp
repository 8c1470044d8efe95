// The engine the harness links in place of the real one: its view is a plain child window, it
// records what the runner offers it, and the environment tells it what to do:
//   FAKE_ENGINE_LOG       file the record is appended to
//   FAKE_ENGINE_DPI       the DPI it reports for every monitor (96 when unset)
//   FAKE_ENGINE_FAIL      "engine" or "view": that part does not start
//   FAKE_ENGINE_NO_FRAME  "1": no frame is ever drawn
// A message registered as "FakeEngineCommand" sent to the main window asks it to act:
//   wparam 1  answer it itself with 0x5EE (the runner must return the engine's answer)
//   wparam 2  send WM_DPICHANGED with the rectangle packed in lparam (16 bits each: left, top,
//             width, height)
//   wparam 3  take the keyboard focus away from the view
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "engine.h"
#include "harness_log.h"
#include "native_plugins.h"

// Defined only here, so the runner sees just a pointer: it keeps the name it was asked for, which
// lets registered() log which registrar each plugin received.
struct PluginRegistrar {
    std::string name;
};

namespace {

constexpr const wchar_t* kViewClass = L"FAKE_ENGINE_VIEW";
// Posted, not sent, so a frame is drawn only when the view's thread gets back to its message loop
// after forceRedraw returns.
constexpr UINT kDrawFrame = WM_APP + 1;

// Unset and empty variables both read as "", so every switch below treats them alike.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Two lowercase digits per byte, so any argument bytes fit on one log line: "a b" gives "612062"
// and the UTF-8 bytes of "é" give "c3a9".
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Only these messages are logged as "offered"; any other gets null and handleTopLevelWindowMessage
// logs nothing for it.
const char* messageName(UINT message)
{
    switch (message) {
    case WM_SIZE:
        return "WM_SIZE";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_DPICHANGED:
        return "WM_DPICHANGED";
    case WM_FONTCHANGE:
        return "WM_FONTCHANGE";
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        return "WM_DWMCOLORIZATIONCOLORCHANGED";
    case WM_DESTROY:
        return "WM_DESTROY";
    default:
        return nullptr;
    }
}

class FakeEngine;

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class FakeView final : public EngineView {
public:
    explicit FakeView(FakeEngine* engine)
    {
        WNDCLASSW viewClass {};
        viewClass.lpfnWndProc = viewProcedure;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.lpszClassName = kViewClass;
        // For a second view the class already exists, so this call fails and the earlier
        // registration serves.
        RegisterClassW(&viewClass);
        // Created without a visible parent and parented by the runner's SetContent, as a real
        // view would be.
        m_window = CreateWindowExW(0, kViewClass, L"view", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
            HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The view procedure finds its engine here; it is null when the engine did not start, and
        // viewProcedure then ignores kDrawFrame.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
    }
    ~FakeView() override { DestroyWindow(m_window); }

    HWND nativeWindow() override { return m_window; }
    // Only asks for a frame; drawFrame runs later from the posted kDrawFrame, so the runner's
    // next-frame callback fires after the runner has returned to its loop.
    void forceRedraw() override
    {
        harnessLog("redraw requested");
        PostMessageW(m_window, kDrawFrame, 0, 0);
    }

private:
    HWND m_window = nullptr;
};

class FakeEngine final : public Engine {
public:
    // The map gives one registrar per name, so a repeated name gets the same object; map nodes
    // never move, so the pointer stays valid while the engine lives.
    PluginRegistrar* registrarForPlugin(std::string_view name) override
    {
        harnessLog("registrar " + std::string(name));
        PluginRegistrar& registrar = m_registrars[std::string(name)];
        registrar.name = name;
        return &registrar;
    }
    // A later call replaces a callback that has not yet run.
    void setNextFrameCallback(std::function<void()> callback) override
    {
        m_nextFrame = std::move(callback);
    }
    void reloadSystemFonts() override { harnessLog("fonts reloaded"); }

    // Logs whether the top-level window is visible at the moment of drawing, which lets the tests
    // check the window stays hidden until the first frame.
    void drawFrame(HWND view)
    {
        // Read on every frame, so with "1" the redraw is logged but no frame and no callback ever
        // follow.
        if (environment("FAKE_ENGINE_NO_FRAME") == "1")
            return;
        HWND top = GetAncestor(view, GA_ROOT);
        harnessLog(
            std::string("frame drawn, main window visible ") + (IsWindowVisible(top) ? "1" : "0"));
        // exchange empties the slot before the call, so each callback runs once and may set the
        // next one from inside itself.
        if (auto callback = std::exchange(m_nextFrame, nullptr))
            callback();
    }

    std::map<std::string, PluginRegistrar> m_registrars;

private:
    std::function<void()> m_nextFrame;
};

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* engine = reinterpret_cast<FakeEngine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kDrawFrame:
        if (engine)
            engine->drawFrame(window);
        return 0;
    // The client size the runner gave the view; the tests compare it with the main window's client
    // rectangle.
    case WM_SIZE:
        harnessLog(
            "view size " + std::to_string(LOWORD(lparam)) + " " + std::to_string(HIWORD(lparam)));
        return 0;
    case WM_SETFOCUS:
        harnessLog("view focused");
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// FAKE_ENGINE_FAIL chooses which part stays null; with "engine" the view is still made, holding a
// null engine.
class FakeViewController final : public ViewController {
public:
    FakeViewController(bool startEngine, bool startView)
    {
        if (startEngine)
            m_engine = std::make_unique<FakeEngine>();
        if (startView)
            m_view = std::make_unique<FakeView>(m_engine.get());
    }
    // The tests look for this line both when the window closes and when the start fails.
    ~FakeViewController() override { harnessLog("controller released"); }

    Engine* engine() override { return m_engine.get(); }
    EngineView* view() override { return m_view.get(); }

    std::optional<LRESULT> handleTopLevelWindowMessage(
        HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        // Registered under the same string as in the tests, so both processes get the same message
        // number.
        static const UINT command = RegisterWindowMessageW(L"FakeEngineCommand");
        if (const char* name = messageName(message))
            harnessLog(std::string("offered ") + name);
        // std::nullopt means "not handled", so the runner goes on to handle the message itself.
        if (message != command)
            return std::nullopt;
        if (wparam == 1)
            return 0x5EE;
        if (wparam == 2) {
            // Unpacks what packedRect builds: (100, 50, 1600, 900) becomes RECT {100, 50, 1700,
            // 950}.
            const auto packed = static_cast<unsigned long long>(lparam);
            const int left = static_cast<int>(packed & 0xFFFF);
            const int top = static_cast<int>((packed >> 16) & 0xFFFF);
            RECT suggested {left, top, left + static_cast<int>((packed >> 32) & 0xFFFF),
                top + static_cast<int>((packed >> 48) & 0xFFFF)};
            // Sent back to the main window at once with 144 in both words, so the runner handles a
            // DPI change before this command returns.
            SendMessageW(
                window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
            return 1;
        }
        if (wparam == 3) {
            // Leaves the thread with no focus window; the tests read that before sending
            // WM_ACTIVATE.
            SetFocus(nullptr);
            return 1;
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<FakeEngine> m_engine;
    std::unique_ptr<FakeView> m_view;
};

class FakeEngineLibrary final : public EngineLibrary {
public:
    std::unique_ptr<ViewController> createViewController(
        int width, int height, const startup::Project& project) override
    {
        // Each line has a fixed prefix that the tests search the log for.
        harnessLog("controller " + std::to_string(width) + "x" + std::to_string(height));
        harnessLog("project assets " + project.assetsPath);
        harnessLog("project icu " + project.icuDataPath);
        harnessLog("project library " + project.appLibraryPath);
        harnessLog("project entry [" + project.entryPoint + "]");
        harnessLog("arguments " + std::to_string(project.entryArguments.size()));
        for (const std::string& argument : project.entryArguments)
            harnessLog("argument " + hex(argument));
        const std::string fail = environment("FAKE_ENGINE_FAIL");
        // Both parts start unless the switch names one of them.
        return std::make_unique<FakeViewController>(fail != "engine", fail != "view");
    }

    unsigned monitorDpi(HMONITOR) override
    {
        const std::string dpi = environment("FAKE_ENGINE_DPI");
        // Unset gives 96; any other text goes through strtoul, so a value that is not a number
        // reads as 0.
        return dpi.empty() ? 96 : static_cast<unsigned>(std::strtoul(dpi.c_str(), nullptr, 10));
    }

    void resyncOutputStreams() override { harnessLog("output streams resynchronised"); }
};

// Logs "nothing" for a null registrar; otherwise the name the registrar was made for, which should
// match the plugin's own name.
void registered(const char* plugin, PluginRegistrar* registrar)
{
    harnessLog(std::string("plugin ") + plugin + " got "
        + (registrar ? registrar->name : std::string("nothing")));
}

} // namespace

EngineLibrary& engineLibrary()
{
    // One library for the whole process, made on first use.
    static FakeEngineLibrary library;
    return library;
}

void registerAudioPlaybackPlugin(PluginRegistrar* r)
{
    registered("AudioPlaybackPlugin", r);
}
void registerConnectivityPlugin(PluginRegistrar* r)
{
    registered("ConnectivityPlugin", r);
}
void registerFileSelectorPlugin(PluginRegistrar* r)
{
    registered("FileSelectorPlugin", r);
}
void registerPosPrinterPlugin(PluginRegistrar* r)
{
    registered("PosPrinterPlugin", r);
}
void registerSecureStoragePlugin(PluginRegistrar* r)
{
    registered("SecureStoragePlugin", r);
}
void registerPermissionsPlugin(PluginRegistrar* r)
{
    registered("PermissionsPlugin", r);
}
void registerPrintingPlugin(PluginRegistrar* r)
{
    registered("PrintingPlugin", r);
}
void registerCrashReportingPlugin(PluginRegistrar* r)
{
    registered("CrashReportingPlugin", r);
}
void registerSharePlugin(PluginRegistrar* r)
{
    registered("SharePlugin", r);
}
void registerUrlLauncherPlugin(PluginRegistrar* r)
{
    registered("UrlLauncherPlugin", r);
}
