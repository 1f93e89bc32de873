#pragma once

#include "core/models/chat_records.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace vesk {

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
// the content spanning [contentLeft, contentRight] across from `contentTop` down, the lines
// above it (the run's header with its time, the forwarded label) spanning [headerLeft,
// headerRight] across from `headerTop` down (none when headerLeft == headerRight), the entry's
// size, and the part of the entry in the list's view, [viewTop, viewBottom] (it may reach past
// the entry: the list shows more than it).
struct HoverBarRoom {
    bool mine = false;
    double contentLeft = 0;
    double contentRight = 0;
    double contentTop = 0;
    double headerLeft = 0;
    double headerRight = 0;
    double headerTop = 0;
    double entryWidth = 0;
    double entryHeight = 0;
    double viewTop = 0;
    double viewBottom = 0;
};

// Where the hover bar of `bar` size stands in a message's entry: beside the content at its top,
// after someone else's or before mine, when the entry has room for it across, covering none of
// it (moved into view when the content's top is out of view); else at the entry's top right
// corner, raised over the bubble's top edge so that it leaves the first line of text clear, and
// over the header too when it reaches across under the bar, in view (lower only when the view's
// top edge cuts it).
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

} // namespace vesk
