#pragma once

#include "core/models/people.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

class DndRegistry;
class SessionCubit;

// How the profile sheet was closed: what the member asked for next.
namespace ProfileSheetAction {
Q_NAMESPACE
QML_NAMED_ELEMENT(ProfileSheetAction)
enum Value { StatusMessage, Settings, Notifications, SignOut };
Q_ENUM_NS(Value)
} // namespace ProfileSheetAction

// Sets the member's presence from a presence menu; any choice but do-not-disturb lifts a running
// do-not-disturb period (not awaited).
void choisirPresence(SessionCubit &session, DndRegistry *dnd, PresenceStatus status);

// What the member's own surfaces (profile sheet, presence menus) do, for QML. Each call takes the
// holders it works on, so a surface works with the window's holders or with those it was given.
class ProfileActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("app/session/session_cubit.h")
    Q_MOC_INCLUDE("app/di/dnd_registry.h")
public:
    explicit ProfileActions(QObject *parent) : QObject(parent) { }
    static ProfileActions *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void choosePresence(vesk::SessionCubit *session, vesk::DndRegistry *dnd, int status) const;
    // Starts do-not-disturb for one of the offered durations (in their order); not awaited.
    Q_INVOKABLE void startDnd(vesk::DndRegistry *dnd, int duration) const;
    // Where a sheet action leads in the router; "" for the actions that open a dialog.
    Q_INVOKABLE QString locationFor(int action) const;
    // Follows the sheet's result: opens the status message or the sign-out dialog (their
    // `open()`), or goes to the settings. A sheet dismissed without a result opens nothing.
    Q_INVOKABLE void follow(const QVariant &result, QObject *statusMessageDialog, QObject *signOutDialog) const;
};

} // namespace vesk
