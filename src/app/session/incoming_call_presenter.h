#pragma once

#include "features/common/data/directory_cache.h"
#include "features/meeting/data/call_session_repository.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class IncomingCallRegistry;

// What the incoming-call banner shows of the ringing call, and its two answers. The caller's name
// is the one the people directory holds already (nothing is asked to find it); "" when it knows
// none, and the banner then says "Incoming call" only. Each call raises one desktop notification,
// however often the registry repeats it; a later call with another id raises its own.
class IncomingCallPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/di/incoming_call_registry.h")
    Q_PROPERTY(vesk::IncomingCallRegistry *registry READ registry WRITE setRegistry NOTIFY registryChanged)
    Q_PROPERTY(bool ringing READ ringing NOTIFY changed)
    Q_PROPERTY(QString callerId READ callerId NOTIFY changed)
    Q_PROPERTY(QString callerName READ callerName NOTIFY changed)
public:
    explicit IncomingCallPresenter(QObject *parent = nullptr);

    IncomingCallRegistry *registry() const { return m_registry; }
    void setRegistry(IncomingCallRegistry *registry);
    // Where callers are looked up; the window's container when none is given.
    void setDirectory(DirectoryCache *directory) { m_directory = directory; }
    // Where a refusal is sent; the window's container's call service when none is given.
    void setCallSessions(meeting::CallSessionRepository *calls) { m_callSessions = calls; }

    bool ringing() const;
    QString callerId() const;
    QString callerName() const { return m_callerName; }
    // The call whose desktop notification was raised; "" while nothing rings.
    QString lastNotifiedCallId() const { return m_lastNotifiedCallId; }

    // Stops the ringing and declines the call on the service; the banner goes away.
    Q_INVOKABLE void decline();
    // Stops the ringing and opens the call's meeting (its call window, else its pre-join page).
    Q_INVOKABLE void join();

signals:
    void registryChanged();
    void changed();
    // A desktop notification was raised for the ringing call.
    void notified(const QString &title, const QString &body);

private:
    void follow();
    void announce();
    DirectoryCache *directory() const;
    meeting::CallSessionRepository *callSessions() const;

    QPointer<IncomingCallRegistry> m_registry;
    QPointer<DirectoryCache> m_directory;
    QPointer<meeting::CallSessionRepository> m_callSessions;
    QMetaObject::Connection m_connection;
    QString m_callerName;
    QString m_lastNotifiedCallId;
};

} // namespace vesk
