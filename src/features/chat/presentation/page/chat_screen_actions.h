#pragma once

#include "core/models/chat_records.h"
#include "core/models/people.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;
class RemoteChatRepository;

// What the chat screens ask of the page's chat state holder beyond its plain operations: the
// awaited ones (scheduling, new conversations, leaving, admitting, the meeting link, the people
// search) reported through signals, the open conversation as a record, and the texts that
// depend on a conversation.
class ChatScreenActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/chat/application/chat_cubit.h")
    Q_MOC_INCLUDE("features/chat/data/remote_chat_repository.h")
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // The holder runs against the service (its repository is the service's).
    Q_PROPERTY(bool hasService READ hasService NOTIFY cubitChanged)
    Q_PROPERTY(vesk::Conversation selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(bool hasSelected READ hasSelected NOTIFY selectedChanged)
    // Who waits in the open conversation's lobby (Person records). Told only when it changes: a
    // new list on every publish of the state would rebuild the banner's buttons under a click.
    Q_PROPERTY(QList<vesk::Person> lobby READ lobby NOTIFY lobbyChanged)
public:
    explicit ChatScreenActions(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    bool hasService() const { return m_repository != nullptr; }
    Conversation selected() const { return m_selected.value_or(Conversation()); }
    bool hasSelected() const { return m_selected.has_value(); }
    QList<Person> lobby() const { return m_lobby; }

    // A conversation of the holder's state by id (an empty record when unknown).
    Q_INVOKABLE vesk::Conversation conversation(const QString &id) const;

    // Schedules `text` in the open conversation for one hour from now; `scheduled` tells how it went.
    Q_INVOKABLE void scheduleLater(const QString &text);
    // People (Person records, in the order picked) and the group name (null for none).
    Q_INVOKABLE void createConversation(const QVariantList &people, const QVariant &groupName);
    Q_INVOKABLE void openNoteToSelf();
    // Leaves a group conversation; `left` follows whatever the outcome.
    Q_INVOKABLE void leave(const QString &conversationId);
    Q_INVOKABLE void admit(const QString &userId);
    // The directory's people for `query`; `peopleFound` answers with the same query.
    Q_INVOKABLE void searchPeople(const QString &query);
    // The number and access code of the channel's meeting; `meetingAccess` answers ("" for none).
    Q_INVOKABLE void fetchMeetingAccess(const QString &channelId);
    Q_INVOKABLE bool supportsMeetingLink(const QString &channelId) const;
    Q_INVOKABLE void copyText(const QString &text) const;

signals:
    void cubitChanged();
    void selectedChanged();
    void lobbyChanged();
    void scheduled(bool accepted, const QString &text);
    void conversationCreated(const QString &conversationId);
    void noteToSelfOpened(const QString &conversationId);
    void left(const QString &conversationId, bool wasSelected);
    void peopleFound(const QString &query, const QVariantList &people);
    void meetingAccess(const QString &channelId, const QString &number, const QString &accessCode);

private:
    void followSelection();
    void followLobby();

    QPointer<ChatCubit> m_cubit;
    QPointer<RemoteChatRepository> m_repository;
    std::optional<Conversation> m_selected;
    QList<Person> m_lobby;
    QMetaObject::Connection m_stateConnection;
};

} // namespace vesk
