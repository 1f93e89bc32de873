#pragma once

#include "core/api/api_failure.h"
#include "core/models/chat_records.h"
#include "core/models/people.h"
#include "features/chat/data/chat_write_block.h"
#include "features/chat/data/message_log.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// Enumerations of the chat state as QML reads them (capitalised values).
namespace chatenums {
Q_NAMESPACE
QML_NAMED_ELEMENT(ChatEnums)

enum class ChatStatus { Loading, Ready, Failed };
Q_ENUM_NS(ChatStatus)

// Which kinds of conversation the rail shows.
enum class ChatFilterScope { All, Direct, Groups, Meetings };
Q_ENUM_NS(ChatFilterScope)

} // namespace chatenums

// Which kind of request the failure shown was from: a later success of the same kind clears it.
enum class ChatRequest { Load, Messages, Send, Change, Create, Leave };

using chatenums::ChatFilterScope;
using chatenums::ChatStatus;

// Whether `scope` lets a conversation of `kind` into the rail.
bool scopeAccepts(ChatFilterScope scope, ConversationKind kind);
// Lower case with the accented Latin letters folded to their plain letter (one for one).
QString sansAccent(const QString &text);

// The one value the chat state holder publishes. Copies of the store's lists; never changed in
// place. QML reads the scalar fields and the derived views below; lists reach it through the
// holder's models.
struct ChatState {
    Q_GADGET
    QML_VALUE_TYPE(chatState)
    Q_PROPERTY(QString selectedId READ selectedIdText)
    Q_PROPERTY(bool hasSelection READ hasSelection)
    Q_PROPERTY(bool unreadOnly MEMBER unreadOnly)
    Q_PROPERTY(QString query MEMBER query)
    Q_PROPERTY(vesk::chatenums::ChatFilterScope scope MEMBER scope)
    Q_PROPERTY(vesk::chatenums::ChatStatus status MEMBER status)
    Q_PROPERTY(QString failureMessage READ failureText)
    Q_PROPERTY(bool pinnedExpanded MEMBER pinnedExpanded)
    Q_PROPERTY(bool recentExpanded MEMBER recentExpanded)
    Q_PROPERTY(bool hiddenExpanded MEMBER hiddenExpanded)
    Q_PROPERTY(bool railIsEmpty READ railIsEmpty)
    Q_PROPERTY(QStringList typing READ typingList)
    Q_PROPERTY(QString selectedDraft READ selectedDraft)
    // -1 when the open conversation can be written in; else a ChatWriteBlock value.
    Q_PROPERTY(int selectedWriteBlock READ selectedWriteBlock)
    // The ids of the people waiting in the open conversation's lobby, in the lobby's order.
    Q_PROPERTY(QStringList selectedLobby READ selectedLobbyIds)
    Q_PROPERTY(QStringList reminders READ reminderList)
    // The open conversation's first messages are on their way and none are shown yet.
    Q_PROPERTY(bool selectedLoading READ selectedLoading)
public:
    QList<Conversation> conversations;
    QHash<QString, MessageLog> messages;
    QHash<QString, QStringList> customTabs;
    std::optional<QString> selectedId;
    bool unreadOnly = false;
    QHash<QString, ChatWriteBlock> writeBlocks;
    QString query;
    ChatFilterScope scope = ChatFilterScope::All;
    ChatStatus status = ChatStatus::Ready;
    std::optional<QString> failureMessage;
    // The failure's kind when it came from the service (what the banner tells the member), and the
    // kind of request that failed.
    std::optional<ApiFailureKind> failureKind;
    ChatRequest failedRequest = ChatRequest::Load;
    QHash<QString, QString> drafts;
    QSet<QString> typing;
    bool pinnedExpanded = true;
    bool recentExpanded = true;
    bool hiddenExpanded = false;
    QHash<QString, QList<Person>> lobby;
    QSet<QString> reminders;
    // Conversations whose latest page is on its way while the store holds none of their messages.
    QSet<QString> firstPageLoading;

    // Derived views, computed at each read.
    std::optional<Conversation> selected() const;
    MessageLog selectedMessages() const;
    QList<ChatMessage> selectedPinnedMessages() const;
    QStringList selectedCustomTabs() const;
    QList<Person> lobbyOuvert() const;
    QList<Conversation> hidden() const;
    QList<Conversation> pinned() const;
    QList<Conversation> recent() const;
    bool railIsEmpty() const;

    QString selectedIdText() const { return selectedId.value_or(QString()); }
    bool hasSelection() const { return selectedId.has_value(); }
    QString failureText() const { return failureMessage.value_or(QString()); }
    // What the failure banner says, in the member's language: the client's text for the failure's
    // kind; else the failure's own message; else that the chats could not be loaded.
    Q_INVOKABLE QString failureTextIn(bool french) const;
    QStringList typingList() const;
    QString selectedDraft() const;
    int selectedWriteBlock() const;
    QStringList selectedLobbyIds() const;
    QStringList reminderList() const;
    bool selectedLoading() const { return selectedId && firstPageLoading.contains(*selectedId); }

    friend bool operator==(const ChatState &, const ChatState &) = default;

private:
    QList<Conversation> visible() const;
};

} // namespace vesk
