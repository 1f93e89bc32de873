#pragma once

#include "features/chat/presentation/messages/message_links.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vesk::test {

// Stands in for the browser while it exists: every address the chat screens hand over is kept,
// and the answer is `accept`.
class LinkOpenerProbe : public QObject, public LinkOpener {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(bool accept MEMBER m_accept)
public:
    explicit LinkOpenerProbe(QObject *parent = nullptr);
    ~LinkOpenerProbe() override;

    QStringList opened() const { return m_opened; }
    bool openUrl(const QUrl &url) override;

signals:
    void openedChanged();

private:
    QStringList m_opened;
    bool m_accept = true;
    LinkOpener *m_before = nullptr;
};

} // namespace vesk::test
