#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace vesk::test {

// The application as the sign-in page meets it, for Qt Quick tests: the stand-in service with its
// identity endpoints and sample accounts, a container built from the environment against it
// (secrets in memory, the credential file in a temporary folder) and a root application installed
// in AppScope. QML drives the service's answers and reads what the page caused.
class SignInRig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(QString location READ location NOTIFY changed)
public:
    explicit SignInRig(QObject *parent);
    ~SignInRig() override;
    static SignInRig *create(QQmlEngine *, QJSEngine *);

    // Built before the first engine, torn down before the application object goes.
    static void start();
    static void stop();

    bool signedIn() const;
    QString userId() const;
    QString location() const;

    // Signed out, on "/login", no throttling or delay, light theme, English.
    Q_INVOKABLE void reset();
    // The next sign-in gets this failure envelope (and "Retry-After" when the delay is >= 0).
    Q_INVOKABLE void refuseNextSignIn(int status, const QString &code, const QString &message, int retryAfter = -1);
    // The next `count` sign-ins lose their connection without an answer.
    Q_INVOKABLE void dropNextSignIns(int count);
    Q_INVOKABLE void setSignInDelay(int milliseconds);
    Q_INVOKABLE void setMaxFailedSignIns(int count);
    Q_INVOKABLE int signInRequests() const;
    // Sign-in answers that were due since the last reset (sent, or dropped when their client had gone).
    Q_INVOKABLE int signInAnswersDue() const;
    // One request to the stand-in and back: whatever the client makes of an answer sent before
    // it has been made by the time it returns.
    Q_INVOKABLE bool roundTrip() const;
    Q_INVOKABLE QVariantMap lastSignInBody() const;
    // Device app tokens the service issued (the device provisioning after a sign-in).
    Q_INVOKABLE int deviceTokensIssued() const;
    // Whether any message the process printed since the last reset contains `text`.
    Q_INVOKABLE bool printed(const QString &text) const;

    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void setFrench(bool french);
    Q_INVOKABLE QString saveScreenshot(QQuickItem *item, const QString &name) const;

signals:
    void changed();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vesk::test
