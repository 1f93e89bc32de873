/*
 * Declares the QML-facing state of a list of shared items: a cubit and a conversation id go in,
 * rows come out with their loading, failed and count values. Those three values share the
 * loadChanged signal, so a load announces them together, once when it starts and once when its
 * answer is applied.
 */
#pragma once

#include "features/chat/presentation/tabs/shared_item_list_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;

// What a conversation's Files tab shows: the service's shared items, loaded when the tab is
// built and again for another conversation; never refreshed by new messages.
class SharedItemsState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("features/chat/application/chat_cubit.h")
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY loadChanged)
    Q_PROPERTY(int count READ count NOTIFY loadChanged)
    Q_PROPERTY(vesk::SharedItemListModel *items READ items CONSTANT)
public:
    explicit SharedItemsState(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId);
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    // While a reload runs this still counts the earlier rows, which are replaced when the answer
    // is applied.
    int count() const { return m_items.rowCount(); }
    SharedItemListModel *items() { return &m_items; }

    void classBegin() override { }
    void componentComplete() override;

signals:
    void cubitChanged();
    void conversationIdChanged();
    void loadChanged();

private:
    void load();

    // Turns null when the cubit is destroyed; a later load then ends as failed.
    QPointer<ChatCubit> m_cubit;
    QString m_conversationId;
    // Set by componentComplete; until then the setters start no load.
    bool m_complete = false;
    bool m_loading = false;
    bool m_failed = false;
    // Raised by each load; an answer carrying an older number is dropped.
    int m_serial = 0;
    SharedItemListModel m_items;
};

} // namespace vesk
