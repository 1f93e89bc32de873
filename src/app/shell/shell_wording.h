#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

class AppL10n;

// The shell's texts that depend on a value (a refusal code, a chosen duration, an outcome). Each
// call takes the localisation first so bindings follow the language:
//
//     text: ShellWording.policyDenied(L10n.current, AppScope.session.refusPolitique)
class ShellWording : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ShellWording(QObject *parent) : QObject(parent) { }
    static ShellWording *create(QQmlEngine *, QJSEngine *);

    // Why the organisation's access policy refused to renew the access, by the refusal's code.
    static QString policyDeniedExplanation(const AppL10n &l10n, const QString &code);
    // "Never", "1 hour", ... for a StatusExpiry value.
    static QString statusExpiryLabel(const AppL10n &l10n, int expiry);
    // "30 minutes", "1 hour", ... for the do-not-disturb durations in their order.
    static QString dndDurationLabel(const AppL10n &l10n, int duration);
    // What the banner says once a sign-out ended.
    static QString signOutOutcome(const AppL10n &l10n, bool serviceNotified);

    Q_INVOKABLE QString policyDenied(vesk::AppL10n *l10n, const QString &code) const;
    Q_INVOKABLE QString statusExpiry(vesk::AppL10n *l10n, int expiry) const;
    Q_INVOKABLE QString dndDuration(vesk::AppL10n *l10n, int duration) const;
    Q_INVOKABLE QString signedOut(vesk::AppL10n *l10n, bool serviceNotified) const;
};

} // namespace vesk
