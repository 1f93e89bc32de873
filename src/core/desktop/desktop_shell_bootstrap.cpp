/*
 * Passes the tray labels to the registered integration, first making and registering one through
 * the factory when there is none. While the window is not ready or the factory returns null,
 * update does nothing, so it must be called again later.
 */
#include "core/desktop/desktop_shell_bootstrap.h"

#include "core/desktop/desktop_shell_integration.h"
#include "core/desktop/desktop_window_ready.h"

namespace vesk {

DesktopShellBootstrap::DesktopShellBootstrap(Factory factory) : m_factory(std::move(factory)) { }

DesktopShellBootstrap::~DesktopShellBootstrap() = default;

void DesktopShellBootstrap::update(bool french)
{
    DesktopShellIntegration *integration = DesktopShellIntegration::current();
    if (!integration) {
        if (!desktopWindowReady() || !m_factory)
            return;
        m_integration = m_factory();
        if (!m_integration)
            return;
        integration = m_integration.get();
        // Registers a guarded pointer only; m_integration keeps the ownership.
        DesktopShellIntegration::setCurrent(integration);
    }
    if (french)
        integration->ensureInitialized(QStringLiteral("Ouvrir QuenorVesk"), QStringLiteral("Quitter"));
    else
        integration->ensureInitialized(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
}

} // namespace vesk
