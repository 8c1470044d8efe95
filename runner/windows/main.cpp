#include <windows.h>

#include "startup.h"
#include "win32_startup.h"

// The GUI entry; the command line is read again as a whole with GetCommandLineW.
int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    Win32StartupPort port;
    return startup::runStartup(port);
}
