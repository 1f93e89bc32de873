#pragma once

#include "features/auth/application/login_cubit.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

class AppL10n;

// What the sign-in page says about an attempt, and when its button may be pressed.
//
//     text: LoginWording.message(L10n.current, cubit.state)
class LoginWording : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit LoginWording(QObject *parent) : QObject(parent) { }
    static LoginWording *create(QQmlEngine *, QJSEngine *);

    // The notice of a failed attempt ("" for any other state): the fault or the refusal worded,
    // else the service's own message, else a plain failure.
    static QString failureText(const AppL10n &l10n, const LoginState &state);
    // The code request is information, not an error.
    static bool informative(const LoginState &state);
    // Both fields hold something (the address once trimmed).
    static bool complete(const QString &email, const QString &password);

    Q_INVOKABLE QString message(vesk::AppL10n *l10n, const vesk::LoginState &state) const;
    Q_INVOKABLE bool isInformative(const vesk::LoginState &state) const { return informative(state); }
    Q_INVOKABLE bool isComplete(const QString &email, const QString &password) const
    {
        return complete(email, password);
    }
};

} // namespace vesk
