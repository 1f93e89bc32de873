#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ChatCubit;
class RemoteChatRepository;

// What the media dialogs share: the screen's state holder, and through it the service
// repository they read (none when the holder runs without the service).
class ServiceBoundState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("features/chat/data/remote_chat_repository.h")
    Q_MOC_INCLUDE("features/chat/application/chat_cubit.h")
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY repositoryChanged)
    Q_PROPERTY(bool available READ available NOTIFY repositoryChanged)
public:
    using QObject::QObject;

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    RemoteChatRepository *repository() const { return m_repository; }
    bool available() const { return m_repository != nullptr; }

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

// The states below name their base with its namespace: the QML type registrar finds a base
// class only by its full name, and without it QML tools see none of the base's properties.

// The full-window viewer of an image attachment: asks the repository for the bytes when it
// opens (answered from the repository's memory after the first time) and tells whether they
// can be shown. The picture itself is drawn through the chat's image provider.
class AttachmentViewerState : public vesk::ServiceBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // The image address of the attachment once its bytes are known to decode, else "".
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
public:
    using ServiceBoundState::ServiceBoundState;

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString source() const { return m_source; }
    QString name() const { return m_name; }

    Q_INVOKABLE void open(const QString &messageId, const QString &fileRef, const QString &name);

protected:
    void repositoryAttached() override;

private:
    bool m_loading = false;
    bool m_failed = false;
    QString m_source;
    QString m_name;
    int m_serial = 0;
};

// Who reacted to a message with which emoji: the service's reactions with their people
// resolved through the directory.
class ReactionDetailsState : public vesk::ServiceBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // {emoji, heading ("👍  2"), names}; a name is "" for a person the directory does not know.
    Q_PROPERTY(QVariantList reactions READ reactions NOTIFY changed)
public:
    using ServiceBoundState::ServiceBoundState;

    bool loading() const { return m_loading; }
    QVariantList reactions() const { return m_reactions; }

    Q_INVOKABLE void load(const QString &messageId);

private:
    bool m_loading = false;
    QVariantList m_reactions;
    int m_serial = 0;
};

// The member's unsent drafts across conversations, each with the conversation the chat store
// knows for it.
class DraftsState : public vesk::ServiceBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // {channelId, body, known, conversation}; `conversation` is the store's record when `known`.
    Q_PROPERTY(QVariantList drafts READ drafts NOTIFY changed)
public:
    using ServiceBoundState::ServiceBoundState;

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QVariantList drafts() const { return m_drafts; }

    Q_INVOKABLE void load();

private:
    bool m_loading = false;
    bool m_failed = false;
    QVariantList m_drafts;
    int m_serial = 0;
};

} // namespace vesk
