#pragma once

#include "features/teams/presentation/dialog_row_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class TeamsCubit;

// The all-channels dialog's rows: a team's channels with whether each shows in the rail,
// following the holder's state (rows kept by diff, so a box keeps the keyboard when toggled).
class AllChannelsSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.allChannels")
    // Rows {key, channelId, name, shown}; none for a team that is gone.
    Q_PROPERTY(vesk::DialogRowModel *channels READ channelModel CONSTANT)
public:
    AllChannelsSession(TeamsCubit *cubit, QString teamId, QObject *parent);

    DialogRowModel *channelModel() { return &m_channelModel; }
    Q_INVOKABLE void toggle(const QString &channelId);
    Q_INVOKABLE void discard() { deleteLater(); }

private:
    void refresh();

    QPointer<TeamsCubit> m_cubit;
    QString m_teamId;
    DialogRowModel m_channelModel;
};

} // namespace vesk
