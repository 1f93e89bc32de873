#pragma once

#include "core/models/people.h"
#include "features/teams/presentation/teams_dialog_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class TeamsCubit;

// The add-member dialog's state: the people picked, and the directory's answer for the latest
// text typed, without the team's members and the member. An answer for an older text, or one
// that comes after the dialog closed, is dropped.
class AddMemberSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.addMember")
    Q_PROPERTY(QString teamName READ teamName CONSTANT)
    Q_PROPERTY(QVariantList picked READ picked WRITE setPicked NOTIFY changed)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
public:
    AddMemberSession(TeamsDialogServices services, TeamsCubit *cubit, QString teamId, QObject *parent);

    QString teamName() const { return m_teamName; }
    QVariantList picked() const;
    void setPicked(const QVariantList &people);
    QVariantList suggestions() const;

    // Starts a search for the trimmed text when it differs from the last one searched.
    Q_INVOKABLE void search(const QString &text);
    // Adds the picked people to the team (after the dialog closed with them).
    Q_INVOKABLE void submit();
    Q_INVOKABLE void close() { m_closed = true; }
    Q_INVOKABLE void discard() { deleteLater(); }

    // `people` without the member and without anyone in `excluded`.
    static QList<Person> withoutKnownMembers(const QList<Person> &people, const QSet<QString> &excluded);

signals:
    void changed();

private:
    QCoro::Task<> searchNow(QString query);

    TeamsDialogServices m_services;
    QPointer<TeamsCubit> m_cubit;
    QString m_teamId;
    QString m_teamName;
    QSet<QString> m_excluded;
    QList<Person> m_picked;
    QList<Person> m_suggestions;
    QString m_lastQuery;
    bool m_closed = false;
};

} // namespace vesk
