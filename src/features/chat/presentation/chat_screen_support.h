#pragma once

#include "core/models/chat_records.h"
#include "core/models/people.h"

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;
class RemoteChatRepository;

// The rail's rows as the list shows them: a collapsed section keeps only its first row, marked
// `folded` (the list draws it as its section header alone), so the rows of a collapsed section
// are never built.
class RailSectionModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant rows READ rowsValue WRITE setRowsValue NOTIFY rowsChanged)
    Q_PROPERTY(bool pinnedExpanded READ pinnedExpanded WRITE setPinnedExpanded NOTIFY foldingChanged)
    Q_PROPERTY(bool recentExpanded READ recentExpanded WRITE setRecentExpanded NOTIFY foldingChanged)
    Q_PROPERTY(bool hiddenExpanded READ hiddenExpanded WRITE setHiddenExpanded NOTIFY foldingChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY countsChanged)
public:
    explicit RailSectionModel(QObject *parent = nullptr);

    void setRows(QAbstractItemModel *rows);
    // A list model (QML sees the holder's models only as objects).
    QVariant rowsValue() const { return QVariant::fromValue<QObject *>(sourceModel()); }
    void setRowsValue(const QVariant &rows) { setRows(qobject_cast<QAbstractItemModel *>(rows.value<QObject *>())); }
    bool pinnedExpanded() const { return m_pinned; }
    bool recentExpanded() const { return m_recent; }
    bool hiddenExpanded() const { return m_hidden; }
    void setPinnedExpanded(bool expanded) { setFolding(m_pinned, expanded); }
    void setRecentExpanded(bool expanded) { setFolding(m_recent, expanded); }
    void setHiddenExpanded(bool expanded) { setFolding(m_hidden, expanded); }
    int hiddenCount() const { return m_hiddenCount; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the conversation `id`, or -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString &id) const;

signals:
    void rowsChanged();
    void foldingChanged();
    void countsChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString sectionAt(int sourceRow) const;
    bool expanded(const QString &section) const;
    void setFolding(bool &flag, bool expanded);
    void refold();
    // Once per turn of the event loop, however many rows moved in it.
    void refoldSoon();

    bool m_refoldPending = false;
    int m_sectionRole = -1;
    int m_idRole = -1;
    bool m_pinned = true;
    bool m_recent = true;
    bool m_hidden = false;
    int m_hiddenCount = 0;
    QList<QMetaObject::Connection> m_connections;
};

// A list model's rows in reverse order, kept in step row by row: the message list lays the
// newest message at row 0 and grows upward.
class NewestFirstModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant rows READ rowsValue WRITE setRowsValue NOTIFY rowsChanged)
public:
    explicit NewestFirstModel(QObject *parent = nullptr);
    void setRows(QAbstractItemModel *rows);
    // A list model (QML sees the holder's models only as objects).
    QVariant rowsValue() const { return QVariant::fromValue<QObject *>(sourceModel()); }
    void setRowsValue(const QVariant &rows) { setRows(qobject_cast<QAbstractItemModel *>(rows.value<QObject *>())); }

signals:
    void rowsChanged();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// The chat screens' texts that depend on a conversation or a value, in the active language.
class ChatTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ChatTexts(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE QString writeBlockLabel(bool french, int block) const;
    // What a conversation is called: "Notes to self", its name, or for an unnamed one (the
    // service's channels without a name read as "#") the names of the other people in it.
    Q_INVOKABLE QString title(
        bool french, const QString &name, bool noteToSelf, const QVariantList &participants) const;
    Q_INVOKABLE QString conversationTitle(bool french, const vesk::Conversation &conversation) const;
    // The tab labels of a conversation of `kind`, then its custom tabs.
    Q_INVOKABLE QStringList headerTabs(bool french, int kind, const QStringList &customTabs) const;
    // "Ada, Bo is typing…" for the typing members who take part in the conversation; "" otherwise.
    Q_INVOKABLE QString typingLine(
        bool french, const QStringList &typing, const vesk::Conversation &conversation) const;
    Q_INVOKABLE QString hiddenMessage(bool french, const QString &name) const;
    Q_INVOKABLE QString leaveMessage(bool french, const QString &name) const;
    // A file name as shown: its direction controls reverse nothing ("gnp.exe" stays "gnp.exe").
    Q_INVOKABLE QString fileName(const QString &name) const;
};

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
    Q_PROPERTY(QVariantList lobby READ lobby NOTIFY lobbyChanged)
public:
    explicit ChatScreenActions(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    bool hasService() const { return m_repository != nullptr; }
    Conversation selected() const { return m_selected.value_or(Conversation()); }
    bool hasSelected() const { return m_selected.has_value(); }
    QVariantList lobby() const;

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
