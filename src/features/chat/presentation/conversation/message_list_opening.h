#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class MessageThreadModel;

// Where the message list stands as a conversation opens: on its first unread message when it has
// one (the "New messages" divider), else on the newest, whatever the list showed before. It asks
// again as the messages come (a first page may come late) and as they lay themselves out, until
// they stay still for a turn of the event loop or the list is moved by anything else (the
// member, going to a message). Once still on a first unread message, the list keeps it at its
// top when its view changes size (a banner that comes late above it), until the member moves it.
class MessageListOpening : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/chat/presentation/conversation/message_thread_model.h")
    Q_PROPERTY(vesk::MessageThreadModel *thread READ thread WRITE setThread NOTIFY threadChanged)
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    // The conversation's first messages are on their way, none being shown yet.
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    // The list is still to be put where the conversation opens.
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
public:
    explicit MessageListOpening(QObject *parent = nullptr);

    MessageThreadModel *thread() const { return m_thread; }
    void setThread(MessageThreadModel *thread);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &id);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    bool holding() const { return m_holding; }

    // The list was moved by something else than the opening: it stays where it was put.
    Q_INVOKABLE void release();
    // The list's content changed size: the place is asked for again while holding.
    Q_INVOKABLE void placeAgain();
    // The list's view changed size: the place is asked for again while holding, and after, until
    // the member moves the list.
    Q_INVOKABLE void viewResized();

signals:
    void threadChanged();
    void conversationIdChanged();
    void loadingChanged();
    void holdingChanged();
    // Put the list on row `row` (the first unread message), or on the newest end for -1.
    void positionWanted(int row);

private:
    // Once per turn of the event loop, after the list has taken in what changed.
    void placeSoon();
    void place();
    void setHolding(bool holding);

    QPointer<MessageThreadModel> m_thread;
    QList<QMetaObject::Connection> m_connections;
    QString m_conversationId;
    // The first unread message, once known: it stays the place even when the divider goes.
    QString m_anchorId;
    bool m_loading = false;
    bool m_holding = false;
    // Put on the first unread and still since: a change of the view's size puts it back.
    bool m_kept = false;
    bool m_placePending = false;
    // Something changed since the list was last put in place.
    bool m_changed = false;
};

} // namespace vesk
