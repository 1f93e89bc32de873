#pragma once

#include "app/startup/startup_steps.h"

#include <QPointer>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

namespace vesk::meeting {
class CallWindowRaiseServer;
}

namespace vesk {

class AppDependencies;
class BackgroundFontRegistration;
class PlatformSecureStore;
class SecretServiceStore;
class RootApplication;

// The real start of the desktop client: the Secret Service, the loopback instance channel, the
// QML window, desktop notifications and the container. Owns the window, the container and the
// root application for the life of the process.
class DesktopStartupSteps : public StartupSteps {
public:
    DesktopStartupSteps();
    ~DesktopStartupSteps() override;

    std::unique_ptr<QTcpServer> tryBindInstancePort() override;
    QCoro::Task<std::optional<InstanceChannelSecret>> loadChannelSecret(bool create) override;
    QCoro::Task<bool> forwardToRunningInstance(QStringList arguments, InstanceChannelSecret secret) override;
    void exitProcess(int code) override;
    void readSessionAhead() override;
    bool showWindow(int minimumWidth, int minimumHeight, QString title) override;
    void markWindowReady() override;
    void prepareWindowContent() override;
    QCoro::Task<> windowContentPrepared() override;
    QCoro::Task<> nextFrame() override;
    QCoro::Task<> initNotifications() override;
    void restoreRingtone() override;
    void registerUrlScheme() override;
    void listenForForwardedArguments(QTcpServer *server, DeepLinkInbox *inbox) override;
    void buildDependencies(bool detachedCallWindow) override;
    bool sessionMayBeRestored() override;
    QCoro::Task<> restoreSession() override;
    QCoro::Task<> takeOverRelayedCallToken() override;
    void runMainApplication(DeepLinkInbox *inbox) override;
    void runCallWindowApplication(CallWindowArguments arguments) override;
    void firstPageRouted() override;
    void startMemberServices() override;
    void startDesktopIntegration() override;

private:
    // Made at first use: the call window never needs one.
    const std::shared_ptr<SecretServiceStore> &secureStore();
    // Before the window's content is made: the faces are registered and Inter is the application font.
    void finishFontRegistration();

    // Registered while the window is made; its thread is waited for last.
    std::unique_ptr<BackgroundFontRegistration> m_fonts;
    std::shared_ptr<SecretServiceStore> m_secureStore;
    std::unique_ptr<QQmlEngine> m_engine;
    // Owned here and destroyed before the engine that made it.
    std::unique_ptr<QQuickWindow> m_ownedWindow;
    QPointer<QQuickWindow> m_window;
    // Held until the window has made its content, so that the compiled content stays cached.
    std::unique_ptr<QQmlComponent> m_contentInPreparation;
    std::unique_ptr<AppDependencies> m_dependencies;
    std::unique_ptr<RootApplication> m_root;
    std::unique_ptr<meeting::CallWindowRaiseServer> m_raiseServer;
};

} // namespace vesk
