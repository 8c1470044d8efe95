/*
 * Implements a top-level window class shared by every Win32Window. The class is registered on the
 * first Create and unregistered once no instance remains. Create scales the logical geometry to
 * the DPI of the nearest monitor and passes this object to CreateWindowExW. WindowProcedure stores
 * it in the window's user data at WM_NCCREATE and routes later messages to the virtual
 * HandleMessage. The content child tracks the client area, gets focus on activation, and the title
 * bar follows the user's light or dark app setting.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "engine.h"
#include "resource.h"
#include "window_metrics.h"

namespace {

// Missing from the cross-compiler's headers; the value Windows 10 20H1 and later understand.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

constexpr const wchar_t* kPersonalizeKey
    = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kAppsUseLightTheme = L"AppsUseLightTheme";

// Reads a DWORD from the current user's hive. A missing key, a missing value or a value of another
// type gives nullopt.
std::optional<std::uint32_t> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme,
        RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Windows 10 1607 scales the non-client area of per-monitor windows only when asked; older
// systems lack the call.
void enableNonClientDpiScaling(HWND window)
{
    // The function is looked up at run time so the program still runs where user32 lacks it.
    // LoadLibraryA on an already loaded module only raises its reference count, which FreeLibrary
    // drops again.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
    if (FARPROC proc = GetProcAddress(user32, "EnableNonClientDpiScaling")) {
        auto enable
            = reinterpret_cast<EnableNonClientDpiScalingFn>(reinterpret_cast<void (*)()>(proc));
        enable(window);
    }
    FreeLibrary(user32);
}

} // namespace

int Win32Window::s_liveWindows = 0;
bool Win32Window::s_classRegistered = false;

Win32Window::Win32Window()
{
    ++s_liveWindows;
}

Win32Window::~Win32Window()
{
    // The count drops before Destroy, so that for the last window Destroy sees zero and
    // unregisters the class.
    --s_liveWindows;
    Destroy();
}

bool Win32Window::Create(const std::wstring& title, Point origin, Size size)
{
    // A second Create first tears down the existing window.
    Destroy();
    if (!s_classRegistered)
        RegisterWindowClass();

    HMONITOR monitor = MonitorFromPoint({origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const unsigned dpi = engineLibrary().monitorDpi(monitor);
    const startup::WindowGeometry scaled
        = startup::scaledToDpi({{origin.x, origin.y}, {size.width, size.height}}, dpi);

    HWND window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
        scaled.origin.x, scaled.origin.y, scaled.size.width, scaled.size.height, nullptr, nullptr,
        GetModuleHandleW(nullptr), this);
    if (!window)
        return false;

    ApplyTitleBarTheme(window);
    return OnCreated();
}

bool Win32Window::Show()
{
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::Destroy()
{
    OnDestroyed();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (s_liveWindows == 0)
        UnregisterWindowClass();
}

void Win32Window::SetContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT frame = ClientRect();
    MoveWindow(
        content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientRect() const
{
    RECT frame {};
    GetClientRect(m_window, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::WindowProcedure(
    HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Create never stores the handle CreateWindowExW returns; m_window is set only here.
        // Handlers running during creation can therefore already use it.
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages that arrive before WM_NCCREATE find no pointer in the user data and fall through to
    // DefWindowProcW.
    if (Win32Window* self = FromWindow(window))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // The handle is cleared first so that a later Destroy skips DestroyWindow on a window that
        // is already gone. OnDestroyed then lets the subclass release its content.
        m_window = nullptr;
        OnDestroyed();
        if (s_liveWindows == 0)
            UnregisterWindowClass();
        if (m_quitWhenClosed)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (m_content) {
            const RECT frame = ClientRect();
            MoveWindow(m_content, frame.left, frame.top, frame.right - frame.left,
                frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_DPICHANGED: {
        // lparam points to the rectangle Windows suggests for the new DPI, already in physical
        // pixels.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
            suggested->right - suggested->left, suggested->bottom - suggested->top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        // The handle of the message itself: the stored one is already cleared for the messages
        // that follow WM_DESTROY.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

Win32Window* Win32Window::FromWindow(HWND window)
{
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::RegisterWindowClass()
{
    WNDCLASSW windowClass {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    s_classRegistered = true;
}

void Win32Window::UnregisterWindowClass()
{
    UnregisterClassW(kClassName, nullptr);
    s_classRegistered = false;
}

void ApplyTitleBarTheme(HWND window)
{
    const std::optional<bool> dark = startup::darkTitleBarFor(appsUseLightTheme());
    if (!dark)
        return;
    const BOOL enabled = *dark ? TRUE : FALSE;
    // The attribute takes a BOOL, and TRUE turns the dark title bar on.
    DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &enabled, sizeof(enabled));
}
