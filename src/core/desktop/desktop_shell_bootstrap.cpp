#include "core/desktop/desktop_shell_bootstrap.h"

#include "core/desktop/desktop_shell_integration.h"
#include "core/desktop/desktop_window_ready.h"

#include <QCoreApplication>

namespace vesk {

DesktopShellBootstrap::DesktopShellBootstrap(Factory factory) : m_factory(std::move(factory)) { }

void DesktopShellBootstrap::update(bool french)
{
    DesktopShellIntegration *integration = DesktopShellIntegration::current();
    if (!integration) {
        if (!desktopWindowReady() || !m_factory)
            return;
        std::unique_ptr<DesktopShellIntegration> made = m_factory();
        if (!made)
            return;
        // It lives as long as the process, whatever happens to the screen that made it.
        made->setParent(QCoreApplication::instance());
        integration = made.release();
        DesktopShellIntegration::setCurrent(integration);
    }
    if (french)
        integration->ensureInitialized(QStringLiteral("Ouvrir QuenorVesk"), QStringLiteral("Quitter"));
    else
        integration->ensureInitialized(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
}

} // namespace vesk
