/*
 * Opens one attachment for viewing: the bytes are asked for first, and m_source is set only when
 * they decode, so an opening that is answered ends with either an address or m_failed. The address
 * leads back to the shared image loader, which is why the repository is handed to that loader when
 * it is attached.
 */
#include "features/chat/presentation/media/attachment_viewer_state.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/media/chat_image_loader.h"
#include "features/chat/presentation/media/chat_images.h"

#include <QCoro/QCoroTask>

namespace vesk {

void AttachmentViewerState::repositoryAttached()
{
    ChatImageLoader::instance().use(repository());
}

void AttachmentViewerState::open(const QString &messageId, const QString &fileRef, const QString &name)
{
    const int serial = ++m_serial;
    m_loading = true;
    m_failed = false;
    m_source.clear();
    m_name = name;
    emit changed();
    [](AttachmentViewerState *self, QPointer<RemoteChatRepository> repository, QString messageId, QString fileRef,
        int serial) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        std::optional<QByteArray> bytes;
        if (repository)
            bytes = co_await repository->attachmentContent(messageId, fileRef);
        // Opening a second attachment during the wait raises m_serial to 2, so the answer numbered
        // 1 is dropped. The guard comes first because self may be gone.
        if (!guard.alive() || serial != self->m_serial)
            co_return;
        self->m_loading = false;
        if (bytes && ChatImageLoader::decodable(*bytes))
            self->m_source = ChatImages::sourceOf(ChatImageLoader::attachmentId(messageId, fileRef));
        else
            self->m_failed = true;
        emit self->changed();
    }(this, repository(), messageId, fileRef, serial);
}

} // namespace vesk
