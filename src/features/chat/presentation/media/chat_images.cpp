/*
 * Builds the image addresses QML shows and, in failed, cuts the same prefix off again to get the
 * loader's id. The loader's failure signal is passed on after m_revision is raised, so a binding
 * that reads the revision asks again.
 */
#include "features/chat/presentation/media/chat_images.h"

#include "features/chat/presentation/media/chat_image_loader.h"
#include "features/chat/presentation/media/chat_image_provider.h"

#include <QQmlEngine>

namespace vesk {

namespace {

const QString kProvider = QStringLiteral("vesk-chat");

} // namespace

ChatImages::ChatImages(QObject *parent) : QObject(parent)
{
    connect(&ChatImageLoader::instance(), &ChatImageLoader::failuresChanged, this, [this] {
        ++m_revision;
        emit failuresChanged();
    });
}

ChatImages *ChatImages::create(QQmlEngine *engine, QJSEngine *)
{
    // The engine takes ownership of the provider, and one already registered under this name is
    // kept.
    if (!engine->imageProvider(kProvider))
        engine->addImageProvider(kProvider, new ChatImageProvider);
    return new ChatImages(nullptr);
}

QString ChatImages::sourceOf(const QString &id)
{
    return QStringLiteral("image://") + kProvider + QLatin1Char('/') + id;
}

QString ChatImages::emojiSource(const QString &url) const
{
    return url.isEmpty() ? QString() : sourceOf(ChatImageLoader::emojiId(url));
}

QString ChatImages::attachmentSource(const QString &messageId, const QString &fileRef) const
{
    return sourceOf(ChatImageLoader::attachmentId(messageId, fileRef));
}

bool ChatImages::failed(const QString &source) const
{
    const QString prefix = QStringLiteral("image://") + kProvider + QLatin1Char('/');
    // An address without the prefix did not come from sourceOf and reads as not failed.
    return source.startsWith(prefix) && ChatImageLoader::instance().failed(source.mid(prefix.size()));
}

} // namespace vesk
