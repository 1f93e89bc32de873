#pragma once

#include "core/models/people.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {
class DirectoryCache;
}

namespace vesk::meeting {

class MeetingCubit;

// People to and from QML, which sees them as a variant list; values that are no person are
// skipped.
QList<Person> peopleFromVariants(const QVariantList &values);
QVariantList variantsOfPeople(const QList<Person> &people);

// What the add-people dialog returns: the people chosen, in the order chosen, and the e-mail
// addresses typed, in the order of the text (repeats are merged by the invitation itself).
struct AddPeopleChoice {
    Q_GADGET
    QML_VALUE_TYPE(addPeopleChoice)
    // Qt 6.4 has no QML lists of custom value types: QML sees the people as a variant list.
    Q_PROPERTY(QVariantList people READ peopleList)
    Q_PROPERTY(QStringList emails MEMBER emails)
    Q_PROPERTY(bool isEmpty READ isEmpty)
public:
    QList<Person> people;
    QStringList emails;

    bool isEmpty() const { return people.isEmpty() && emails.isEmpty(); }
    QVariantList peopleList() const;
    friend bool operator==(const AddPeopleChoice &, const AddPeopleChoice &) = default;
};

// The add-people dialog's state for one opening: the people chosen, the address field, and the
// directory's answer for the latest text typed. Each search is numbered; only the answer of the
// latest one is kept, and nothing is kept once the dialog (which owns this object) is gone.
// Without a directory (a meeting without services) nobody is suggested, and addresses can
// still be typed.
class AddPeopleSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // The user ids never offered: the member, everyone present and everyone invited.
    Q_PROPERTY(QStringList excludedIds READ excludedIds WRITE setExcludedIds NOTIFY changed)
    Q_PROPERTY(QVariantList selected READ selected WRITE setSelected NOTIFY changed)
    // The latest answer without the excluded and the chosen people, in the directory's order.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(QString emailField READ emailField WRITE setEmailField NOTIFY changed)
    Q_PROPERTY(QStringList emails READ emails NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(vesk::meeting::AddPeopleChoice choice READ choice NOTIFY changed)
    // How many searches have answered, kept or dropped (what tests wait on).
    Q_PROPERTY(int answered READ answered NOTIFY changed)
public:
    explicit AddPeopleSession(QObject *parent = nullptr);

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);
    QStringList excludedIds() const { return QStringList(m_excluded.cbegin(), m_excluded.cend()); }
    void setExcludedIds(const QStringList &ids);
    QVariantList selected() const;
    void setSelected(const QVariantList &people);
    QVariantList suggestions() const;
    QString emailField() const { return m_emailField; }
    void setEmailField(const QString &text);
    QStringList emails() const { return emailsIn(m_emailField); }
    bool canAdd() const { return !m_selected.isEmpty() || !emails().isEmpty(); }
    AddPeopleChoice choice() const { return AddPeopleChoice{m_selected, emails()}; }
    int answered() const { return m_answered; }

    // The text typed in the picker: when its trimmed form is new, the results are emptied and a
    // search for it starts.
    Q_INVOKABLE void search(const QString &typed);

    // The pieces of `text` cut at line breaks, commas and semicolons, trimmed, without the
    // empty ones; order and repeats kept.
    static QStringList emailsIn(const QString &text);
    // `results` without the people of `excluded` and those already in `selected`.
    static QList<Person> offered(
        const QList<Person> &results, const QSet<QString> &excluded, const QList<Person> &selected);

signals:
    void cubitChanged();
    void changed();

private:
    QCoro::Task<> chercher(QString query);

    QPointer<MeetingCubit> m_cubit;
    QPointer<DirectoryCache> m_directory;
    QSet<QString> m_excluded;
    QList<Person> m_selected;
    QList<Person> m_results;
    QString m_emailField;
    QString m_lastQuery;
    quint64 m_generation = 0;
    int m_answered = 0;
};

} // namespace vesk::meeting
