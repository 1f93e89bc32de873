#pragma once

#include <QQuickAsyncImageProvider>

namespace vesk {

// The provider behind "image://vesk-chat/...": requests come on the image reader's thread and
// are answered by the UI thread's loader.
class ChatImageProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};

} // namespace vesk
