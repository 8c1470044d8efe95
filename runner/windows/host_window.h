#pragma once

#include <memory>

#include "engine.h"
#include "project.h"
#include "win32_window.h"

// The main window: hosts the engine's view as its content, shows itself once the engine has
// drawn its first frame and offers every message to the engine first.
class HostWindow final : public Win32Window {
public:
    explicit HostWindow(startup::Project project);
    ~HostWindow() override;

protected:
    bool OnCreated() override;
    void OnDestroyed() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    startup::Project m_project;
    std::unique_ptr<ViewController> m_controller;
};

// Hands each native plugin library its registrar, in the order of startup::kNativePlugins.
void RegisterNativePlugins(Engine& engine);
