#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;

// The pinned messages banner's own state over the holder's pinned messages: how many there are and
// whether the list is unfolded. Emptied, it folds again, so a message pinned later shows it
// folded.
class PinnedBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY modelChanged)
    // Whether a pin can be hidden for oneself: only against the service.
    Q_PROPERTY(bool canHideForMe READ canHideForMe NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
public:
    using QObject::QObject;

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    bool canHideForMe() const;
    int count() const { return m_count; }
    bool expanded() const { return m_expanded; }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void unpin(const QString &messageId);
    // The pin goes for this member only; the holder puts it back when the service refuses.
    Q_INVOKABLE void hideForMe(const QString &messageId);

signals:
    void modelChanged();
    void countChanged();
    void expandedChanged();

private:
    void recount();

    QPointer<ChatCubit> m_cubit;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    int m_count = 0;
    bool m_expanded = false;
};

} // namespace vesk
