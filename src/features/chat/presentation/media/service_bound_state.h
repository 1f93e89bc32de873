#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;
class RemoteChatRepository;

// What the media dialogs share: the screen's state holder, and through it the service
// repository they read (none when the holder runs without the service).
// States built on it name it with its namespace (`vesk::ServiceBoundState`): the QML type
// registrar finds a base class only by its full name, and without it QML tools see none of the
// base's properties.
class ServiceBoundState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("features/chat/data/remote_chat_repository.h")
    Q_MOC_INCLUDE("features/chat/application/chat_cubit.h")
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY repositoryChanged)
    Q_PROPERTY(bool available READ available NOTIFY repositoryChanged)
public:
    using QObject::QObject;

    ChatCubit *cubit() const;
    void setCubit(ChatCubit *cubit);
    RemoteChatRepository *repository() const;
    bool available() const;

signals:
    void repositoryChanged();
    void changed();

protected:
    // A new repository is in use (not called for none).
    virtual void repositoryAttached() { }

private:
    QPointer<ChatCubit> m_cubit;
    QPointer<RemoteChatRepository> m_repository;
};

} // namespace vesk
