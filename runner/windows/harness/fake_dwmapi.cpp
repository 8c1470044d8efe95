// Stands in for the desktop window manager's library in the harness folder (Wine loads it when
// told to prefer the native copy), so the tests see the title-bar calls Wine would swallow.
#include <windows.h>

#include <string>

#include "harness_log.h"

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    std::string line = "dwm " + std::to_string(attribute) + " size " + std::to_string(size);
    if (size == sizeof(BOOL))
        line += " value " + std::to_string(*static_cast<const BOOL*>(value));
    harnessLog(line);
    return S_OK;
}
