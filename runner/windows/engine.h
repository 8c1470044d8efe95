#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "project.h"

// The UI engine's embedding host as the runner uses it. The executable links one engine
// library, which defines engineLibrary(); the runner reaches the engine only through these.

// Handed out by the engine, one per plugin registration name; opaque to the runner.
struct PluginRegistrar;

class EngineView {
public:
    virtual ~EngineView() = default;
    virtual HWND nativeWindow() = 0;
    virtual void forceRedraw() = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual PluginRegistrar* registrarForPlugin(std::string_view registrationName) = 0;
    // Called once, after the engine has drawn its next frame.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void reloadSystemFonts() = 0;
};

// Owns the engine and its view; destroying it shuts both down.
class ViewController {
public:
    virtual ~ViewController() = default;
    // Either is null when the start failed.
    virtual Engine* engine() = 0;
    virtual EngineView* view() = 0;
    // A message of the top-level window, offered before the window handles it: a value when the
    // engine handled it.
    virtual std::optional<LRESULT> handleTopLevelWindowMessage(
        HWND window, UINT message, WPARAM wparam, LPARAM lparam)
        = 0;
};

class EngineLibrary {
public:
    virtual ~EngineLibrary() = default;
    // Width and height in physical pixels.
    virtual std::unique_ptr<ViewController> createViewController(
        int width, int height, const startup::Project& project)
        = 0;
    virtual unsigned monitorDpi(HMONITOR monitor) = 0;
    // After the C streams have been pointed at a new console.
    virtual void resyncOutputStreams() = 0;
};

EngineLibrary& engineLibrary();

// The registration entries of the native plugin libraries the executable links, in the order of
// startup::kNativePlugins.
void registerAudioPlaybackPlugin(PluginRegistrar* registrar);
void registerConnectivityPlugin(PluginRegistrar* registrar);
void registerFileSelectorPlugin(PluginRegistrar* registrar);
void registerPosPrinterPlugin(PluginRegistrar* registrar);
void registerSecureStoragePlugin(PluginRegistrar* registrar);
void registerPermissionsPlugin(PluginRegistrar* registrar);
void registerPrintingPlugin(PluginRegistrar* registrar);
void registerCrashReportingPlugin(PluginRegistrar* registrar);
void registerSharePlugin(PluginRegistrar* registrar);
void registerUrlLauncherPlugin(PluginRegistrar* registrar);
