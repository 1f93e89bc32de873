#pragma once

#include "core/async/completion.h"
#include "core/models/chat_records.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace vesk {

class DirectoryRepository;

// People by user identifier for every repository and screen. It keeps every person learned for
// the life of the session, resolves unknown identifiers in one request per batch, and lets a
// caller share a resolution already under way instead of asking again.
class DirectoryCache : public QObject {
    Q_OBJECT
public:
    explicit DirectoryCache(DirectoryRepository &repository, QObject *parent = nullptr);
    ~DirectoryCache() override;

    // The cached person; never a request.
    std::optional<Person> operator[](const QString &userId) const;
    qsizetype size() const { return m_persons.size(); }

    // The people known for `userIds` once every unknown one was looked up. Never fails: an
    // identifier that could not be resolved is absent, and the next call asks for it again.
    QCoro::Task<QHash<QString, Person>> ensure(QStringList userIds);
    // The service's people search, with every failure turned into an empty list.
    QCoro::Task<QList<Person>> search(QString query, int limit = 10);
    // The same, failing with ApiFailure (any other error becomes one of kind `malformed`).
    QCoro::Task<QList<Person>> searchOrFail(QString query, int limit = 10);

    // Forgets everyone and every pending resolution (sign-out). Answers still on their way
    // are not stored: they belong to the previous session.
    void vider();

signals:
    // People were learned, changed or forgotten.
    void peopleChanged();

private:
    struct Resolution {
        Completion<> done;
    };

    QCoro::Task<> resoudre(QStringList userIds, std::shared_ptr<Resolution> resolution, quint64 generation);
    void store(const QList<Person> &persons);

    DirectoryRepository &m_repository;
    QHash<QString, Person> m_persons;
    QHash<QString, std::shared_ptr<Resolution>> m_inFlight;
    quint64 m_generation = 0;
};

} // namespace vesk
