#pragma once

#include <functional>
#include <memory>

namespace vesk {

class DesktopShellIntegration;

// Creates the main window's desktop integration once the window is ready, and gives it its tray
// texts in the active language. Placed by the root application of the main window only; run
// `update` at start and at every change of language. The integration is its own and goes with
// it, which must be before the window: it filters the window's events and guards a pointer to it.
class DesktopShellBootstrap {
public:
    // Makes the integration, wired to the badge counts and the settings; null while the
    // dependencies are missing.
    using Factory = std::function<std::unique_ptr<DesktopShellIntegration>()>;

    explicit DesktopShellBootstrap(Factory factory);
    ~DesktopShellBootstrap();

    void update(bool french);

private:
    Factory m_factory;
    std::unique_ptr<DesktopShellIntegration> m_integration;
};

} // namespace vesk
