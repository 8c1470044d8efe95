#pragma once

// Icon group of the window class and of the executable file.
#define IDI_APP_ICON 101
