#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace vesk {
class RemoteChatRepository;
}

namespace vesk::meeting {

enum class MeetingLinkCopy { copied, unavailable };
enum class MeetingLinkRevoke { revoked, unavailable, refused };

// Shares or withdraws the web link of a meeting's channel. The copied link carries the
// passcode when the meeting has one, the join token only without one; neither the link nor
// its codes are ever logged. Without the service's chat repository nothing is available.
class MeetingLinkActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
public:
    // The web link of a meeting number with its access code; none for a blank number.
    using LinkMaker = std::function<std::optional<QString>(const QString &number, const QString &code)>;
    // Puts a text on the system clipboard.
    using ClipboardWriter = std::function<void(const QString &text)>;

    MeetingLinkActions(RemoteChatRepository *chat, LinkMaker linkOf, QObject *parent = nullptr);
    // Without a container: every answer is `unavailable`.
    explicit MeetingLinkActions(QObject *parent = nullptr);

    // Tests read what would reach the clipboard; the system clipboard otherwise.
    void setClipboardWriter(ClipboardWriter writer) { m_clipboard = std::move(writer); }

    QCoro::Task<MeetingLinkCopy> copyMeetingLink(QString channelId);
    QCoro::Task<MeetingLinkRevoke> revokeMeetingLink(QString channelId);

private:
    QPointer<RemoteChatRepository> m_chat;
    LinkMaker m_linkOf;
    ClipboardWriter m_clipboard;
};

} // namespace vesk::meeting
