#pragma once

#include <windows.h>

#include <string>

// A plain top-level window: created at a DPI-scaled position and size, following DPI changes
// and the system's light or dark app mode in its title bar, with one child window as content.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    static constexpr const wchar_t* kClassName = L"SARVELINTO_POS_MAIN_WINDOW";

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Origin and size in logical pixels (96 DPI units). Hidden until Show. True when the window
    // exists and OnCreated succeeded.
    bool Create(const std::wstring& title, Point origin, Size size);
    bool Show();
    void Destroy();
    void SetContent(HWND content);
    RECT ClientRect() const;
    HWND Handle() const { return m_window; }
    // Post the quit message when the window is destroyed.
    void SetQuitWhenClosed(bool quitWhenClosed) { m_quitWhenClosed = quitWhenClosed; }

    static LRESULT CALLBACK WindowProcedure(
        HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreated() { return true; }
    virtual void OnDestroyed() { }

private:
    static Win32Window* FromWindow(HWND window);
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    bool m_quitWhenClosed = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;

    static int s_liveWindows;
    static bool s_classRegistered;
};

// Turns the dark title bar on or off after the user's "AppsUseLightTheme" setting; leaves the
// title bar alone when the setting cannot be read.
void ApplyTitleBarTheme(HWND window);
