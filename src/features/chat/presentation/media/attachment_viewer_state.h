#pragma once

#include "features/chat/presentation/media/service_bound_state.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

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

} // namespace vesk
