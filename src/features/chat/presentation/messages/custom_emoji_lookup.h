#pragma once

#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_data_records.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/messages/emoji_entry.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The workspace's custom emojis for the screens under it: read once from the service (and again
// on `reload`), by code, with the address each image is loaded from. Without the service
// repository there are none and codes stay text. Also the manager's reads and writes.
class CustomEmojiLookup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The view's chat state holder: its service repository, when it has one, is where the emojis come from.
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY repositoryChanged)
    // Or the repository itself, for a view without a holder.
    Q_PROPERTY(vesk::RemoteChatRepository *repository READ repository WRITE setRepository NOTIFY repositoryChanged)
    // How many emojis have a picture.
    Q_PROPERTY(int count READ count NOTIFY emojisChanged)
    Q_PROPERTY(bool available READ available NOTIFY repositoryChanged)
    // Sorted by code.
    Q_PROPERTY(QList<vesk::EmojiEntry> emojis READ emojiRows NOTIFY emojisChanged)
    Q_PROPERTY(QString origin READ origin NOTIFY repositoryChanged)
public:
    explicit CustomEmojiLookup(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    RemoteChatRepository *repository() const { return m_repository; }
    void setRepository(RemoteChatRepository *repository);
    bool available() const { return m_repository != nullptr; }
    QList<EmojiEntry> emojiRows() const;
    QString origin() const;

    // The origin of an API base: scheme, "://", host and a port that is not the scheme's own;
    // "" when it cannot be read.
    static QString originOf(const QString &apiBase);
    // The address of an emoji's picture: absolute ones as they are, others on `origin`.
    static std::optional<QString> urlOf(const CustomEmoji &emoji, const QString &origin);

    // The picture's address of `shortcode`, "" when unknown or without one.
    Q_INVOKABLE QString urlOfCode(const QString &shortcode) const;
    // The codes that have a picture: those a message shows as images.
    QSet<QString> codes() const;
    int count() const { return int(codes().size()); }
    Q_INVOKABLE void reload();

    // The manager: `managerLoaded` answers each read; `created`/`removed` each write.
    Q_INVOKABLE bool validCode(const QString &code) const { return isCustomEmojiShortcode(code.trimmed()); }
    Q_INVOKABLE void readForManager();
    Q_INVOKABLE void create(const QString &code, const QString &fileRef);
    Q_INVOKABLE void remove(const QString &emojiId);

signals:
    void repositoryChanged();
    void emojisChanged();
    void managerLoaded(const QList<vesk::EmojiEntry> &emojis);
    void created(bool ok);
    void removed(bool ok);

private:
    QList<EmojiEntry> rowsOf(const QList<CustomEmoji> &emojis) const;

    QPointer<RemoteChatRepository> m_repository;
    QPointer<ChatCubit> m_cubit;
    QList<CustomEmoji> m_emojis; // sorted by code, one per code
    bool m_loadStarted = false;
};

} // namespace vesk
