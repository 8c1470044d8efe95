#pragma once

#include <array>
#include <string_view>

namespace startup {

// A platform service the executable registers with the engine at start: its registration name
// (the engine hands out one registrar per name) and what it does.
struct NativePlugin {
    std::string_view registrationName;
    std::string_view role;
};

// In registration order. The executable links one registration entry per service.
inline constexpr std::array<NativePlugin, 10> kNativePlugins {{
    {"AudioPlaybackPlugin", "audio playback"},
    {"ConnectivityPlugin", "network connectivity"},
    {"FileSelectorPlugin", "file selection"},
    {"PosPrinterPlugin", "POS printer access"},
    {"SecureStoragePlugin", "secure storage"},
    {"PermissionsPlugin", "permissions"},
    {"PrintingPlugin", "printing"},
    {"CrashReportingPlugin", "crash reporting"},
    {"SharePlugin", "sharing"},
    {"UrlLauncherPlugin", "URL launching"},
}};

} // namespace startup
