#pragma once

#include "core/models/chat_records.h"
#include "features/chat/presentation/dialogs/poll_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;

// The choice a click on an option makes: a voted option is withdrawn, another one is added to
// a multiple-choice poll's votes or replaces the single vote.
QStringList pollChoiceAfterClick(const Poll &poll, const QString &optionId);

// What the polls dialog holds while it is open: its own copy of the conversation's polls, read
// again after every change the service took, and the creation form. Every service step goes
// through the conversation's chat state holder; answers that come after the dialog closed (or
// after a later read) change nothing.
class PollsDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(QString conversationId MEMBER m_conversationId NOTIFY cubitChanged)
    Q_PROPERTY(vesk::PollListModel *polls READ polls CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool french MEMBER m_french NOTIFY changed)
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY formChanged)
    Q_PROPERTY(QStringList options READ options NOTIFY formChanged)
    Q_PROPERTY(int optionCount READ optionCount NOTIFY formChanged)
    Q_PROPERTY(bool canAddOption READ canAddOption NOTIFY formChanged)

public:
    static constexpr int kMaxOptions = 20;

    explicit PollsDialogState(QObject *parent = nullptr);
    ~PollsDialogState() override;

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    PollListModel *polls() { return &m_polls; }
    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool empty() const { return m_polls.rowCount() == 0; }
    bool creating() const { return m_creating; }
    QString errorText() const { return m_errorText; }
    QString question() const { return m_question; }
    void setQuestion(const QString &question);
    QStringList options() const { return m_options; }
    int optionCount() const { return int(m_options.size()); }
    bool canAddOption() const { return m_options.size() < kMaxOptions; }

    // A fresh dialog: empty form with two options, the list shown, the polls read.
    Q_INVOKABLE void open();
    // Ends the dialog: answers still on their way change nothing.
    Q_INVOKABLE void close();
    Q_INVOKABLE void reload();
    // A click on an option row of an open poll.
    Q_INVOKABLE void choose(const QString &pollId, const QString &optionId);
    Q_INVOKABLE void closePoll(const QString &pollId);
    Q_INVOKABLE void deletePoll(const QString &pollId);
    Q_INVOKABLE void startCreating();
    Q_INVOKABLE void addOption();
    Q_INVOKABLE void setOption(int index, const QString &text);
    Q_INVOKABLE void create();

signals:
    void cubitChanged();
    void changed();
    void formChanged();
    // The form was emptied after a poll was created: fields show the texts again.
    void formCleared();

private:
    QCoro::Task<> relever();
    QCoro::Task<> voter(QString pollId, QStringList choice);
    QCoro::Task<> modifier(QString pollId, bool deleting);
    QCoro::Task<> creer(QString question, QStringList options);
    std::optional<Poll> pollOf(const QString &pollId) const;

    QPointer<ChatCubit> m_cubit;
    QString m_conversationId;
    PollListModel m_polls;
    bool m_french = false;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_creating = false;
    QString m_errorText;
    QString m_question;
    QStringList m_options;
    // Each opening and each read gets a number: an answer for an older one is dropped.
    quint64 m_session = 0;
    quint64 m_read = 0;
};

} // namespace vesk
