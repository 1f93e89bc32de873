#pragma once

#include "features/teams/presentation/dialog_row_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class TeamsCubit;

// The join-or-create module's state: its step, the team name, the channels offered for joining
// and those whose join is on its way. Answers after it closed change nothing.
class JoinOrCreateSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.joinOrCreate")
    // 0: the choice, 1: creating a team.
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY changed)
    Q_PROPERTY(bool nameGiven READ nameGiven NOTIFY changed)
    // Rows {key, channelId, name, joining}.
    Q_PROPERTY(vesk::DialogRowModel *channels READ channelModel CONSTANT)
public:
    JoinOrCreateSession(TeamsCubit *cubit, QObject *parent);

    int step() const { return m_step; }
    QString nameText() const { return m_nameText; }
    void setNameText(const QString &text);
    bool nameGiven() const { return !m_nameText.trimmed().isEmpty(); }
    DialogRowModel *channelModel() { return &m_channelModel; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void goTo(int step);
    Q_INVOKABLE void join(const QString &channelId);
    // The trimmed name to create a team with; "" when there is none.
    Q_INVOKABLE QString submittedName() const { return m_nameText.trimmed(); }
    Q_INVOKABLE void close() { m_closed = true; }
    Q_INVOKABLE void discard() { deleteLater(); }

signals:
    void changed();

private:
    QCoro::Task<> loadNow();
    QCoro::Task<> joinNow(QString channelId);
    void publishRows();

    QPointer<TeamsCubit> m_cubit;
    int m_step = 0;
    QString m_nameText;
    QList<std::pair<QString, QString>> m_channels; // id, name
    QSet<QString> m_joining;
    bool m_closed = false;
    DialogRowModel m_channelModel;
};

} // namespace vesk
