#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace vesk::test {

// The chat screens as a member meets them, for Qt Quick tests: the stand-in with its sample chat
// world, a container signed in as Ada over it, and a root application installed in AppScope.
// QML drives the service's answers and reads what the screens caused.
class ChatScreensRig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY changed)
public:
    explicit ChatScreensRig(QObject *parent);
    ~ChatScreensRig() override;
    static ChatScreensRig *create(QQmlEngine *, QJSEngine *);

    static void start();
    static void stop();

    QString location() const;

    // A fresh sample world, Ada signed in anew (a fresh chat store), "/chat", light, English.
    Q_INVOKABLE void reset();
    // Signs the member out, as the sign-out action does; the router then shows the sign-in page.
    Q_INVOKABLE void signOut();
    // A colleague's message, posted as the service does for them: stored, journalled, echoed live.
    Q_INVOKABLE void postAs(const QString &userId, const QString &conversationId, const QString &text);
    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void setFrench(bool french);
    Q_INVOKABLE QString saveScreenshot(QQuickItem *item, const QString &name) const;
    // The whole window of `item`, with its dialogs, menus and banners.
    Q_INVOKABLE QString saveWindowScreenshot(QQuickItem *item, const QString &name) const;

    // The next sends of a message are refused with this service code ("" sends again).
    Q_INVOKABLE void refuseSendsWith(const QString &code);
    // The next read of the conversation list fails with this status and message.
    Q_INVOKABLE void refuseNextConversationList(int status, const QString &message);
    // The next scheduling of a message is refused.
    Q_INVOKABLE void refuseNextSchedule();
    Q_INVOKABLE int scheduledCount() const;
    // Channels with more members than this do not tell who read a message (20 after reset).
    Q_INVOKABLE void setReadReceiptThreshold(int members);
    // The next read-by request is answered after `delayMs`: Bo has read it (status 200), or
    // the request fails with `status`.
    Q_INVOKABLE void scriptReadBy(int status, int delayMs);
    // Requests of `method` to a path ending with `suffix`.
    Q_INVOKABLE int requestsTo(const QString &method, const QString &suffix) const;
    // Answers to a path ending with `suffix` that were due (sent after their delay, or dropped
    // when their connection had gone), since the last reset.
    Q_INVOKABLE int answersDueTo(const QString &suffix) const;
    // One request to the stand-in and back: whatever the client makes of an answer sent before
    // it has been made by the time it returns.
    Q_INVOKABLE bool roundTrip() const;
    // No request of the client is waiting for its answer.
    Q_INVOKABLE bool nothingInFlight() const;
    // Whether Ada is still a member of the conversation on the service.
    Q_INVOKABLE bool isMember(const QString &conversationId) const;
    Q_INVOKABLE QStringList membersOf(const QString &conversationId) const;
    Q_INVOKABLE QString nameOf(const QString &conversationId) const;
    Q_INVOKABLE QStringList lobbyOf(const QString &conversationId) const;
    // Ada's role in the conversation on the service ("OWNER", "MEMBER", ...).
    Q_INVOKABLE void setMyRole(const QString &conversationId, const QString &role);
    // The conversation Ada and exactly these people share, of the given service type ("" none).
    Q_INVOKABLE QString conversationWith(const QStringList &userIds, const QString &type) const;
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE void setClipboardText(const QString &text) const;
    Q_INVOKABLE QString meetingLinkOf(const QString &conversationId) const;

    // The next request of `method` to the stand-in path `pattern` fails with `status`.
    Q_INVOKABLE void refuseNext(const QString &method, const QString &pattern, int status);
    // The next `times` requests of `method` to `pattern` have their connection closed unanswered
    // (the client's network stack and HTTP layer send a request again after such a drop).
    Q_INVOKABLE void dropNext(const QString &method, const QString &pattern, int times);
    // The last request of `method` to a path ending with `suffix`: {body (its JSON),
    // authorization (the header)}; empty when there was none.
    Q_INVOKABLE QVariantMap lastRequest(const QString &method, const QString &suffix) const;
    // Ada's scheduled messages still waiting: {id, body} in the stand-in's order.
    Q_INVOKABLE QVariantList waitingScheduled() const;
    // `userId` starts typing in the conversation, as the live link tells its watchers; true
    // when someone watches it.
    Q_INVOKABLE bool pushTyping(const QString &conversationId, const QString &userId);
    // The workspace's emoji list is answered once with `shortcode` pictured at the stand-in's
    // address spelt "localhost" (another host to the client), served at "/elsewhere/<code>.png".
    Q_INVOKABLE void offerEmojiFromAnotherHost(const QString &shortcode);
    // {messageId, fileRef} of the first picture attached to a message of the conversation.
    Q_INVOKABLE QVariantMap pictureIn(const QString &conversationId) const;
    // Typing frames the client sent for the conversation.
    Q_INVOKABLE int typingFramesFor(const QString &conversationId) const;
    // Sends of a message are answered, and their live echoes pushed, `delayMs` late (0: at once).
    Q_INVOKABLE void slowSends(int delayMs);
    // Every answer of the stand-in comes `delayMs` late (0: at once).
    Q_INVOKABLE void slowAnswers(int delayMs);
    // The conversation's polls on the service, oldest first: {id, question, authorId, closed,
    // multiChoice, options: [{id, label}], myVotes (Ada's option ids)}.
    Q_INVOKABLE QVariantList pollsIn(const QString &conversationId) const;
    // The poll is closed on the service, as its author would.
    Q_INVOKABLE void closePollOnService(const QString &pollId);

    // Threads: the id of the conversation's last message with this text ("" for none), the
    // texts of a thread's stored replies in order, and the next request of `method` to
    // `pattern` answered with `body` (a JSON object or list) after `delayMs`.
    Q_INVOKABLE QString messageWithText(const QString &conversationId, const QString &text) const;
    Q_INVOKABLE QStringList threadReplies(const QString &conversationId, const QString &rootId) const;
    Q_INVOKABLE void answerNext(const QString &method, const QString &pattern, const QVariant &body, int delayMs);
    // A message of `authorId` in the conversation's history, with files {name, mime, sizeBytes
    // (absent: unknown), content (text; absent: made up)}; its id. No live event: the client
    // sees it when it next loads the conversation.
    Q_INVOKABLE QString addFiles(
        const QString &conversationId, const QString &authorId, const QString &text, const QVariantList &files);
    // `userId` reacts to the message on the service only.
    Q_INVOKABLE void addReaction(const QString &messageId, const QString &emoji, const QString &userId);
    // The next request of `method` to the stand-in path `pattern` is answered with the list
    // `items` (JSON objects) after `delayMs`.
    Q_INVOKABLE void answerNextWithList(
        const QString &method, const QString &pattern, const QVariantList &items, int delayMs = 0);
    // A group of Ada and Bo the client has not heard of, holding a draft of Ada's; its id.
    Q_INVOKABLE QString unheardConversationWithDraft(
        const QString &body, const QString &idPrefix = QStringLiteral("g-unheard"));
    // Draws a new frame of the item's window and waits for it (up to five seconds). A scene with
    // nothing to redraw draws no frame, so TestCase.waitForRendering would wait out its whole
    // time-out there; this asks for the frame first.
    Q_INVOKABLE bool renderFrame(QQuickItem *item);

signals:
    void changed();

private:
    // Waits until no request of the client is on its way; else fails the calling test.
    bool settled(const char *step);

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vesk::test
