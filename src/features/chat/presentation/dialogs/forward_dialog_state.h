#pragma once

#include "core/models/people.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;
struct ForwardReport;

// The conversations whose lower-cased title contains the trimmed, lower-cased `query`, in the
// order given; every one for an empty query.
QStringList forwardSuggestions(const QList<std::pair<QString, QString>> &candidates, const QString &query);

// What the forward dialog says once the service answered: the number of conversations reached,
// the refusal, or why nothing was sent.
QString forwardReportText(bool french, const ForwardReport &report);

// What the forward dialog holds while it is open: the message, the conversations it may go to
// (every conversation but the open one, in the rail's order, taken when the dialog opens), the
// chosen ones and the comment. The dialog stays open until the service has answered each copy
// and then tells how many conversations the message reached, so a refusal is never taken for
// a success.
class ForwardDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY changed)
    Q_PROPERTY(bool french MEMBER m_french NOTIFY changed)
    Q_PROPERTY(QString messageId READ messageId NOTIFY changed)
    Q_PROPERTY(QString authorName READ authorName NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    Q_PROPERTY(QStringList chosen READ chosen WRITE setChosen NOTIFY changed)
    Q_PROPERTY(QString comment MEMBER m_comment NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(bool canForward READ canForward NOTIFY changed)
    Q_PROPERTY(QString reportText READ reportText NOTIFY changed)
    Q_PROPERTY(bool reportIsFailure READ reportIsFailure NOTIFY changed)

public:
    explicit ForwardDialogState(QObject *parent = nullptr);
    ~ForwardDialogState() override;

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    QString messageId() const { return m_messageId; }
    QString authorName() const { return m_authorName; }
    QString messageText() const { return m_messageText; }
    QStringList chosen() const { return m_chosen; }
    void setChosen(const QStringList &chosen);
    bool busy() const { return m_busy; }
    bool done() const { return m_done; }
    bool canForward() const { return !m_chosen.isEmpty() && !m_busy && !m_done; }
    QString reportText() const { return m_reportText; }
    bool reportIsFailure() const { return m_reportIsFailure; }

    // A fresh dialog for the message `messageId` of the open conversation.
    Q_INVOKABLE void open(const QString &messageId);
    // Ends the dialog: an answer still on its way changes nothing here.
    Q_INVOKABLE void close();
    Q_INVOKABLE QStringList suggestions(const QString &query) const;
    Q_INVOKABLE QString titleOf(const QString &conversationId) const;
    Q_INVOKABLE vesk::Conversation conversationOf(const QString &conversationId) const;
    Q_INVOKABLE void forward();

signals:
    void changed();

private:
    QCoro::Task<> transferer(QPointer<ChatCubit> cubit, QString messageId, QString comment, QStringList targets);

    QPointer<ChatCubit> m_cubit;
    bool m_french = false;
    QString m_messageId;
    QString m_authorName;
    QString m_messageText;
    QList<Conversation> m_candidates;
    QStringList m_chosen;
    QString m_comment;
    bool m_busy = false;
    bool m_done = false;
    QString m_reportText;
    bool m_reportIsFailure = false;
    quint64 m_session = 0;
};

} // namespace vesk
