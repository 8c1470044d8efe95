/*
 * Hosts the engine's view in a Win32Window. OnCreated builds a view controller at the client
 * area's size, registers the native plugins, makes the view the window's content, and shows the
 * window only once the engine reports its next frame. Messages reach the controller before the
 * base class.
 */
#include "host_window.h"

#include <array>
#include <utility>

#include "native_plugins.h"

HostWindow::HostWindow(startup::Project project) : m_project(std::move(project))
{ }

HostWindow::~HostWindow()
{
    // The base destructor's Destroy no longer reaches this class's OnDestroyed override, so the
    // controller is released here.
    m_controller.reset();
}

bool HostWindow::OnCreated()
{
    if (!Win32Window::OnCreated())
        return false;

    const RECT frame = ClientRect();
    m_controller = engineLibrary().createViewController(
        frame.right - frame.left, frame.bottom - frame.top, m_project);
    if (!m_controller || !m_controller->engine() || !m_controller->view())
        return false;

    RegisterNativePlugins(*m_controller->engine());
    SetContent(m_controller->view()->nativeWindow());
    // Hidden from creation until there is something to show.
    m_controller->engine()->setNextFrameCallback([this] { Show(); });
    m_controller->view()->forceRedraw();
    return true;
}

void HostWindow::OnDestroyed()
{
    // std::exchange nulls the member before the old controller is destroyed, so messages sent
    // during its teardown skip the controller.
    if (m_controller)
        std::exchange(m_controller, nullptr).reset();
    Win32Window::OnDestroyed();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (m_controller) {
        if (const auto handled
            = m_controller->handleTopLevelWindowMessage(window, message, wparam, lparam))
            return *handled;
    }
    if (message == WM_FONTCHANGE && m_controller && m_controller->engine())
        m_controller->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void RegisterNativePlugins(Engine& engine)
{
    using Entry = void (*)(PluginRegistrar*);
    static constexpr std::array<Entry, startup::kNativePlugins.size()> entries {
        registerAudioPlaybackPlugin,
        registerConnectivityPlugin,
        registerFileSelectorPlugin,
        registerPosPrinterPlugin,
        registerSecureStoragePlugin,
        registerPermissionsPlugin,
        registerPrintingPlugin,
        registerCrashReportingPlugin,
        registerSharePlugin,
        registerUrlLauncherPlugin,
    };
    // entries has the size of kNativePlugins, so each function pairs with the registration name at
    // the same index.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i](engine.registrarForPlugin(startup::kNativePlugins[i].registrationName));
}
