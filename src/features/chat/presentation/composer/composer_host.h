#pragma once

#include "core/models/chat_records.h"
#include "features/chat/data/chat_data_records.h"
#include "features/chat/presentation/composer/command_suggestion.h"
#include "features/chat/presentation/composer/composer_model.h"
#include "features/chat/presentation/composer/scheduled_entry.h"
#include "features/chat/presentation/conversation/quoted_message.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;
class FilesRepository;

// What a conversation view does with its composer: a submission becomes a slash command or a
// message through the chat state holder, and the composer's pop-ups and the scheduled
// messages dialog read and change the service through it. Outcomes of awaited work come back
// as signals and properties. It also keeps the field in step with the open conversation: emptied
// when another one opens, given that conversation's draft while it is empty, and what the member
// writes kept as the draft.
class ComposerHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/chat/application/chat_cubit.h")
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // The holder runs against the service (commands, remote mention search, send later, polls).
    Q_PROPERTY(bool connected READ connected NOTIFY cubitChanged)
    // What the composer's field holds, for the command suggestions.
    Q_PROPERTY(QString commandText READ commandText WRITE setCommandText NOTIFY suggestionsChanged)
    // The commands whose name starts with what follows the slash.
    Q_PROPERTY(QList<vesk::CommandSuggestion> suggestions READ suggestions NOTIFY suggestionsChanged)
    // The member's scheduled messages; empty until the first answer (`scheduledLoaded`).
    Q_PROPERTY(QList<vesk::ScheduledEntry> scheduled READ scheduled NOTIFY scheduledChanged)
    Q_PROPERTY(bool scheduledLoaded READ scheduledLoaded NOTIFY scheduledChanged)
public:
    explicit ComposerHost(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    bool connected() const;
    QString commandText() const { return m_commandText; }
    void setCommandText(const QString &text);
    QList<CommandSuggestion> suggestions() const;
    QList<ScheduledEntry> scheduled() const { return m_scheduled.value_or(QList<ScheduledEntry>()); }
    bool scheduledLoaded() const { return m_scheduled.has_value(); }

    // Runs `submission` as a command or sends it; true when it went as a command (the command
    // ends later: `commandFailed`, `commandMessage` or `commandRewritten`).
    bool submit(
        const ComposerSubmission &submission, const std::optional<MessageQuote> &replyTo, MessagePriority priority);
    // For QML: `replyQuote` is a `QuotedMessage`, a map of the same fields, or null.
    Q_INVOKABLE bool submit(const vesk::ComposerSubmission &submission, const QVariant &replyQuote, int priority);

    // The member changed the field's text: kept as the open conversation's draft, and the others
    // are told the member types. Changes the host asked for itself (`textReplaced`) are not edits.
    Q_INVOKABLE void edited(const QString &text);

    // Mentions: the service's candidates for `query` (`mentionsFound` answers with the same
    // query), or without the service the participants whose name holds it.
    Q_INVOKABLE void searchMentions(const QString &conversationId, const QString &query);
    // The participants that may be proposed for `query`: not me, once each, at most 4.
    Q_INVOKABLE QVariantList localMentions(const QVariantList &participants, const QString &query) const;
    // A person for a remote suggestion (identifier empty when it names none).
    Q_INVOKABLE vesk::Person suggestionPerson(const QVariantMap &suggestion) const;

    // Scheduled messages: reads the list again (`scheduled`).
    Q_INVOKABLE void loadScheduled();
    // Back to "not read yet" (the dialog's spinner).
    Q_INVOKABLE void forgetScheduled();
    Q_INVOKABLE void cancelScheduled(const QString &id);
    // Saves `answer` (from the prompt) unless it is blank or the same as `current`.
    Q_INVOKABLE void editScheduled(const QString &id, const QString &current, const QString &answer);

    // The attach dialog's files: `recentFilesRead` answers with attachment rows
    // {fileRef, name, location, image, mime, size}, or `recentFilesFailed`.
    Q_INVOKABLE void loadRecentFiles();
    void setFilesRepository(FilesRepository *files) { m_files = files; }

signals:
    void cubitChanged();
    void suggestionsChanged();
    void scheduledChanged();
    // The field is to hold `text` (emptied for another conversation, or its draft).
    void textReplaced(const QString &text);
    void commandFailed(const QString &text);
    void commandMessage(const QString &message);
    void commandRewritten();
    // {token, label, id, isGroup} rows.
    void mentionsFound(const QString &query, const QVariantList &suggestions);
    void recentFilesRead(const QVariantList &files);
    void recentFilesFailed();

private:
    void ensureCommands();
    void followConversation();
    void restoreDraft();
    void replaceText(const QString &text);
    bool quotesOpenConversation(const MessageQuote &quote) const;
    void setScheduled(const QList<ScheduledMessage> &messages);

    QPointer<ChatCubit> m_cubit;
    QString m_commandText;
    std::optional<QString> m_commandsFor;
    QList<SlashCommand> m_commands;
    std::optional<QList<ScheduledEntry>> m_scheduled;
    // Reads of the scheduled list cross when the member acts quickly: only the newest is shown.
    quint64 m_scheduledRead = 0;
    QMetaObject::Connection m_selection;
    // The conversation the field writes to, and the draft last put into it (once per text).
    QString m_conversationId;
    QString m_restoredDraft;
    bool m_replacing = false;
    FilesRepository *m_files;
};

} // namespace vesk
