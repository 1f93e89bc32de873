#pragma once

#include "features/meeting/data/meeting_invite_repository.h"
#include "features/meeting/presentation/add_people_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

class MeetingCubit;

// Carries out what the add-people dialog returned: adds each chosen person to the meeting, one
// after the other, then sends the e-mail invitations, and reports once at the end with one
// message (people added, invitations sent, the first refusal met). The report comes even when
// the panel that asked is gone; it belongs to the scene, which places this object.
//
//     MeetingPeopleInviter { id: inviter; cubit: page.cubit; onReported: message => scene.notice(message) }
//     AddPeopleDialog { onAccepted: choice => inviter.carryOut(L10n.current, choice) }
class MeetingPeopleInviter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
public:
    explicit MeetingPeopleInviter(QObject *parent = nullptr);

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);

    // An empty choice does nothing and says nothing.
    Q_INVOKABLE void carryOut(vesk::AppL10n *l10n, const vesk::meeting::AddPeopleChoice &choice);

    // The one message of a run: its parts joined by " · "; empty when there is nothing to say.
    static QString outcomeMessage(
        const AppL10n &l10n, int added, qint64 invitationsSent, std::optional<MeetingInviteFault> fault);
    // Why an addition or an invitation was refused.
    static QString refusalText(const AppL10n &l10n, MeetingInviteFault fault);

signals:
    void cubitChanged();
    void reported(const QString &message);

private:
    QCoro::Task<> run(QPointer<AppL10n> l10n, AddPeopleChoice choice);

    QPointer<MeetingCubit> m_cubit;
};

} // namespace vesk::meeting
