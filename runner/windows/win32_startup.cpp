/*
 * Implements the Windows steps of the start-up sequence: console attachment, COM on the calling
 * thread, UTF-8 paths and arguments, and the main HostWindow with its message loop.
 * Win32StartupPort owns the window. createMainWindow must run before runMessageLoop, which
 * dereferences it, and destroyMainWindow releases it afterwards. Text crosses between UTF-16
 * Windows calls and UTF-8 strings through utf8ToWide and WideToUtf8.
 */
#include "win32_startup.h"

#include <windows.h>

#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "engine.h"
#include "host_window.h"

namespace {

std::wstring utf8ToWide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call has no buffer and returns the needed count of UTF-16 units. The explicit
    // input length means no terminator is counted or written.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

} // namespace

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    // With length -1 the count includes the terminating null, hence the subtraction.
    // WC_ERR_INVALID_CHARS makes an unpaired surrogate fail with 0, which gives length -1 and an
    // empty result.
    const int withTerminator = WideCharToMultiByte(
        CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    const int length = withTerminator - 1;
    if (length <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
        static_cast<int>(wcslen(text)), utf8.data(), length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

std::vector<std::string> CommandLineArguments()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> utf8;
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < count; ++i)
        utf8.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    engineLibrary().resyncOutputStreams();
}

Win32StartupPort::Win32StartupPort() = default;
Win32StartupPort::~Win32StartupPort() = default;

bool Win32StartupPort::attachParentConsole()
{
    return AttachConsole(ATTACH_PARENT_PROCESS);
}

bool Win32StartupPort::debuggerPresent()
{
    return IsDebuggerPresent();
}

void Win32StartupPort::openDebugConsole()
{
    OpenDebugConsole();
}

void Win32StartupPort::initializeCom()
{
    // A failure here leaves COM to whoever needs it later; the window does not depend on it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void Win32StartupPort::uninitializeCom()
{
    CoUninitialize();
}

std::string Win32StartupPort::executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length
            = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A result equal to the buffer size means the path was cut off. The buffer then doubles,
        // for example from 260 to 520, and the call repeats.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Either separator is accepted, and the folder is everything before the last one.
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    path.resize(slash);
    return WideToUtf8(path.c_str());
}

std::vector<std::string> Win32StartupPort::commandLineArguments()
{
    return CommandLineArguments();
}

bool Win32StartupPort::createMainWindow(
    const startup::Project& project, std::string_view title, startup::WindowGeometry logical)
{
    m_window = std::make_unique<HostWindow>(project);
    return m_window->Create(utf8ToWide(title), {logical.origin.x, logical.origin.y},
        {logical.size.width, logical.size.height});
}

int Win32StartupPort::runMessageLoop()
{
    // Set here so that closing the window posts WM_QUIT. GetMessageW then returns 0 and the loop
    // ends.
    m_window->SetQuitWhenClosed(true);
    MSG message;
    // -1 (an invalid call) ends the loop too rather than spinning on it.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return startup::kExitClosed;
}

void Win32StartupPort::destroyMainWindow()
{
    m_window.reset();
}
