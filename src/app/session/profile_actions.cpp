/*
 * Carries out what the profile sheet and presence menus ask for, on the session and do-not-disturb
 * holders passed to each call. Numbers coming from QML are checked against their enum's range
 * before the cast, and a null holder makes the call do nothing.
 */
#include "app/session/profile_actions.h"

#include "app/di/app_scope.h"
#include "app/di/dnd_registry.h"
#include "app/session/session_cubit.h"
#include "core/state/qml_singleton.h"

namespace vesk {

// A null `dnd` still lets the presence change; only the lifting is skipped.
void choisirPresence(SessionCubit &session, DndRegistry *dnd, PresenceStatus status)
{
    session.setPresenceStatus(status);
    if (dnd && status != PresenceStatus::DoNotDisturb && dnd->actif())
        dnd->lever();
}

ProfileActions *ProfileActions::create(QQmlEngine *, QJSEngine *)
{
    static ProfileActions actions(nullptr);
    return lendToQml(actions);
}

void ProfileActions::choosePresence(SessionCubit *session, DndRegistry *dnd, int status) const
{
    if (session && status >= int(PresenceStatus::Available) && status <= int(PresenceStatus::OutOfOffice))
        choisirPresence(*session, dnd, PresenceStatus(status));
}

void ProfileActions::startDnd(DndRegistry *dnd, int duration) const
{
    if (dnd && duration >= int(DndDuree::trenteMinutes) && duration <= int(DndDuree::jusquADemain))
        dnd->activer(DndDuree(duration));
}

QString ProfileActions::locationFor(int action) const
{
    switch (action) {
    case ProfileSheetAction::Settings: return QStringLiteral("/settings");
    case ProfileSheetAction::Notifications: return QStringLiteral("/settings?section=notifications");
    default: return QString();
    }
}

void ProfileActions::follow(const QVariant &result, QObject *statusMessageDialog, QObject *signOutDialog) const
{
    bool isAction = false;
    // The flag has to be tested, not the number: a failed conversion also returns 0, which is
    // StatusMessage.
    const int action = result.isValid() ? result.toInt(&isAction) : -1;
    if (!isAction)
        return;
    QObject *dialog = action == ProfileSheetAction::StatusMessage ? statusMessageDialog
        : action == ProfileSheetAction::SignOut                   ? signOutDialog
                                                                  : nullptr;
    // A dialog action whose dialog is null reaches the else branch, where locationFor() returns ""
    // and nothing happens.
    if (dialog)
        QMetaObject::invokeMethod(dialog, "open");
    else if (const QString location = locationFor(action); !location.isEmpty())
        AppScope::instance().go(location);
}

} // namespace vesk
