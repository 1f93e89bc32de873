#pragma once

#include "core/models/people.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// The invite-people dialog's state for one opening (the demonstration meeting): the candidates
// it was given and the people chosen among them.
class InvitePeopleSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList candidates READ candidates WRITE setCandidates NOTIFY changed)
    Q_PROPERTY(QVariantList selected READ selected WRITE setSelected NOTIFY changed)
public:
    explicit InvitePeopleSession(QObject *parent = nullptr);

    QVariantList candidates() const;
    void setCandidates(const QVariantList &people);
    QVariantList selected() const;
    void setSelected(const QVariantList &people);

    // The candidates whose name contains `typed`, both lower-cased (the text is not trimmed),
    // in the candidates' order.
    Q_INVOKABLE QVariantList suggestionsFor(const QString &typed) const;
    static QList<Person> matching(const QList<Person> &candidates, const QString &typed);

signals:
    void changed();

private:
    QList<Person> m_candidates;
    QList<Person> m_selected;
};

} // namespace vesk::meeting
