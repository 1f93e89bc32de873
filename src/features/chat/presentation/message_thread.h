#pragma once

#include "core/models/chat_records.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/chat_screen_support.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

class ChatCubit;
class MessageListModel;

// Pure helpers of the message list, its bubbles and its pop-ups.
namespace thread {

// Index of the entry before which the "New messages" divider stands, or -1: the first message
// after the last-read one that is neither mine nor a system line.
int positionDuTraitParId(const QList<ChatMessage> &messages, const QString &lastReadId);

// The sentence of a system line; `actor` is the author's name ("" for an unknown author).
QString systemEventLabel(bool french, const QString &actor, const MessageSystemEvent &event);

// "12 KB", "1.5 MB" in English, "12 Ko", "1.5 Mo" in French; nothing without a size.
std::optional<QString> tailleLisible(bool french, std::optional<qint64> bytes);

// "1 person read this message", "3 people read this message".
QString readersCount(bool french, int readers);

// What a screen reader says of a message: "Bo Marsh, 9:40 AM: the text", its files' names after
// the text, "Deleted message" for a deleted one's text, "Unknown user" for an author without
// a name.
QString spokenLine(bool french, const QString &sender, const QString &time, const QString &text, bool deleted,
    const QStringList &fileNames);

// The widest a bubble may be in a list of `available` width with `horizontalPadding` in all.
double bubbleMaxWidth(double available, double horizontalPadding);

// Where a list's content must stand (contentY) so that an entry at `entryY` (content
// coordinates) of height `entryHeight` has its bottom 0.3 of the free height above the
// viewport's bottom, kept within [minY, maxY].
double goToContentY(double entryY, double entryHeight, double viewportHeight, double minY, double maxY);

// Where a list's content must stand (contentY, now `contentY`) so that the span [top, bottom] of
// its content, which took the keyboard, is in a viewport of `viewportHeight` with `margin` to
// spare: unchanged when it is already, else moved as little as it takes (its top kept in view
// when it is taller than the view), kept within [minY, maxY].
double revealContentY(
    double top, double bottom, double contentY, double viewportHeight, double margin, double minY, double maxY);

// What the hover bar of a message keeps clear of, in the coordinates of the message's entry:
// the content spanning [contentLeft, contentRight] across from `contentTop` down, the entry's
// size, and the part of the entry in the list's view, [viewTop, viewBottom] (it may reach past
// the entry: the list shows more than it).
struct HoverBarRoom {
    bool mine = false;
    double contentLeft = 0;
    double contentRight = 0;
    double contentTop = 0;
    double entryWidth = 0;
    double entryHeight = 0;
    double viewTop = 0;
    double viewBottom = 0;
};

// Where the hover bar of `bar` size stands in a message's entry: beside the content at its top,
// after someone else's or before mine, when the entry has room for it across, covering none of
// it (moved into view when the content's top is out of view); else at the entry's top right
// corner, raised over the bubble's top edge so that it leaves the first line of text clear, in
// view (lower only when the view's top edge cuts it).
QPointF hoverBarPlacement(const HoverBarRoom &room, QSizeF bar);

// The placeholder art of an image attachment, derived from its name alone.
struct PlaceholderArt {
    int hue = 0; // degrees
    QList<double> barWidths; // fractions of the width, top bar first
    friend bool operator==(const PlaceholderArt &, const PlaceholderArt &) = default;
};
PlaceholderArt placeholderArt(const QString &name);

// A popover of fixed size next to `anchor`: below it when there is room, above otherwise,
// always inside the overlay.
QRectF popoverPlacement(const QRectF &anchor, const QSizeF &overlay);

} // namespace thread

// The holder's messages newest first (row 0 at the bottom of the list), with what each entry
// needs to know of its neighbours: whether it opens a run of its author (`showHeader`) and
// whether the "New messages" divider stands before it (`newMessagesBefore`).
class MessageThreadModel : public NewestFirstModel {
    Q_OBJECT
    QML_ELEMENT
    // The holder's messages model (named again here so that QML tools see it on this type).
    Q_PROPERTY(QVariant rows READ rowsValue WRITE setRowsValue NOTIFY rowsChanged)
    Q_PROPERTY(QString lastReadId READ lastReadId WRITE setLastReadId NOTIFY lastReadIdChanged)
    Q_PROPERTY(QString dividerBeforeId READ dividerBeforeId NOTIFY dividerChanged)
public:
    enum Role { ShowHeaderRole = Qt::UserRole + 300, NewMessagesBeforeRole };

    explicit MessageThreadModel(QObject *parent = nullptr);

    QString lastReadId() const { return m_lastReadId; }
    void setLastReadId(const QString &id);
    QString dividerBeforeId() const { return m_dividerId; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of message `id`, or -1 when it is not loaded.
    Q_INVOKABLE int rowOf(const QString &id) const;
    // The id of the message at `row` when a member acts on it (a system line is not), else "".
    Q_INVOKABLE QString actionableIdAt(int row) const;
    // The message of `id` as the holder has it.
    std::optional<ChatMessage> message(const QString &id) const;

signals:
    void lastReadIdChanged();
    void dividerChanged();

private:
    const MessageListModel *messages() const;
    void followSource();
    // Row `row` lost or changed the entry before it.
    void neighbourChanged(int row);
    void findDivider();
    // After a structural change, the entries' neighbours and the divider are looked at once the
    // views have taken the change in: told during the change, a view would hand the new value to
    // the delegate that stood at that row before it, and keep it there after the rows moved.
    void afterRowsMoved(const QModelIndex &neighbour);
    void refreshAfterRowsMoved();

    QString m_lastReadId;
    QString m_dividerId;
    QSet<QString> m_neighboursToRefresh;
    bool m_refreshQueued = false;
    QList<QMetaObject::Connection> m_connections;
};

// What the two conversation hosts (the desktop canvas, the phone view) share around their
// message list: the reply being written, going to a message with its highlight, and the
// awaited message actions (who read it, reminders).
class ChatThreadHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit MEMBER m_cubit NOTIFY cubitChanged)
    Q_PROPERTY(vesk::MessageThreadModel *thread MEMBER m_thread NOTIFY threadChanged)
    // { messageId, authorName, timeLabel, text }, or null.
    Q_PROPERTY(QVariant replyQuote READ replyQuote NOTIFY replyQuoteChanged)
    Q_PROPERTY(QString highlightedId READ highlightedId NOTIFY highlightedIdChanged)
public:
    enum ReadByBody { Liste, Personne, Desactive, Panne };
    Q_ENUM(ReadByBody)

    explicit ChatThreadHost(QObject *parent = nullptr);

    QVariant replyQuote() const;
    QString highlightedId() const { return m_highlightedId; }

    Q_INVOKABLE void startReply(const QString &messageId);
    Q_INVOKABLE void cancelReply();
    // Scrolls the list to the message (`scrollRequested`) and highlights it for 1600 ms; false,
    // with nothing changed, when the message is not loaded.
    Q_INVOKABLE bool goToMessage(const QString &messageId);
    // Asks who read the message; `readByReady` follows unless the host or its conversation is
    // gone by then.
    Q_INVOKABLE void requestReadBy(const QString &messageId);
    // A reminder `seconds` from now; 0 or less clears the message's reminder.
    Q_INVOKABLE void remind(const QString &messageId, int seconds);

signals:
    void cubitChanged();
    void threadChanged();
    void replyQuoteChanged();
    void highlightedIdChanged();
    void scrollRequested(int row);
    void readByReady(const QString &messageId, int body, const QVariantList &readers);

private:
    QCoro::Task<> askReadBy(QString messageId);

    QPointer<ChatCubit> m_cubit;
    QPointer<MessageThreadModel> m_thread;
    std::optional<MessageQuote> m_replyQuote;
    QString m_highlightedId;
    QTimer m_highlightTimer;
};

// Texts of the message list that depend on values, in the active language.
class MessageTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit MessageTexts(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE QString systemLine(
        bool french, const QString &actor, const QString &type, const QVariant &target) const;
    // "" without a size (a negative one).
    Q_INVOKABLE QString sizeText(bool french, double bytes) const;
    Q_INVOKABLE QString readersCount(bool french, int readers) const;
    // The text holds something besides white space (looked at up to its first such character).
    Q_INVOKABLE bool hasText(const QString &text) const;
    // `attachments`: the message's attachments role ({name, ...} each).
    Q_INVOKABLE QString spokenLine(bool french, const QString &sender, const QString &time, const QString &text,
        bool deleted, const QVariantList &attachments) const;
    // The first link of a message's text to preview ("https://" put before "www."), or "".
    Q_INVOKABLE QString linkIn(const QString &text) const;
    Q_INVOKABLE double bubbleMaxWidth(double available, double horizontalPadding) const;
    Q_INVOKABLE double goToContentY(
        double entryY, double entryHeight, double viewportHeight, double minY, double maxY) const;
    Q_INVOKABLE QRectF popoverPlacement(const QRectF &anchor, const QSizeF &overlay) const;
    // `room`: {mine, contentLeft, contentRight, contentTop, entryWidth, entryHeight, viewTop,
    // viewBottom} (see thread::HoverBarRoom).
    Q_INVOKABLE QPointF hoverBarPlacement(const QVariantMap &room, double barWidth, double barHeight) const;
};

// The art an image attachment shows until (or unless) its picture arrives: a pale page in a hue
// of its own, a banner and a few bars, the same for the same name.
class AttachmentPlaceholderArt : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Round corners of the painted area.
    Q_PROPERTY(qreal cornerRadius MEMBER m_cornerRadius NOTIFY nameChanged)
public:
    explicit AttachmentPlaceholderArt(QQuickItem *parent = nullptr);
    QString name() const { return m_name; }
    void setName(const QString &name);
    void paint(QPainter *painter) override;

signals:
    void nameChanged();

private:
    QString m_name;
    qreal m_cornerRadius = 0;
    thread::PlaceholderArt m_art;
};

} // namespace vesk
