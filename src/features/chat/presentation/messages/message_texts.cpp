/*
 * Gives QML access to the plain functions that word and place things in the message list. Its
 * methods convert variants, maps and numbers to the types those functions take, and turn a missing
 * result into an empty string. The object keeps no state, so calls need no order.
 */
#include "features/chat/presentation/messages/message_texts.h"

#include "features/chat/data/link_preview_repository.h"
#include "features/chat/presentation/messages/message_thread.h"

namespace vesk {

QString MessageTexts::systemLine(bool french, const QString &actor, const QString &type, const QVariant &target) const
{
    MessageSystemEvent event{type, {}};
    // A null or undefined target leaves the name unset, which systemEventLabel treats like an
    // empty one.
    if (!target.isNull() && target.isValid())
        event.targetName = target.toString();
    return thread::systemEventLabel(french, actor, event);
}

QString MessageTexts::linkIn(const QString &text) const
{
    return firstLinkIn(text).value_or(QString());
}

QString MessageTexts::sizeText(bool french, double bytes) const
{
    // The cast drops a fraction of a byte, so 2048.9 is worded as 2048.
    return bytes < 0 ? QString() : thread::tailleLisible(french, qint64(bytes)).value_or(QString());
}

QString MessageTexts::readersCount(bool french, int readers) const
{
    return thread::readersCount(french, readers);
}

bool MessageTexts::hasText(const QString &text) const
{
    // An empty text answers false.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

QString MessageTexts::spokenLine(bool french, const QString &sender, const QString &time, const QString &text,
    bool deleted, const QVariantList &attachments) const
{
    QStringList names;
    for (const QVariant &attachment : attachments) {
        // An attachment without a name is left out, so no empty entry is spoken between commas.
        if (const QString name = attachment.toMap().value(QStringLiteral("name")).toString(); !name.isEmpty())
            names << name;
    }
    return thread::spokenLine(french, sender, time, text, deleted, names);
}

double MessageTexts::bubbleMaxWidth(double available, double horizontalPadding) const
{
    return thread::bubbleMaxWidth(available, horizontalPadding);
}

double MessageTexts::goToContentY(
    double entryY, double entryHeight, double viewportHeight, double minY, double maxY) const
{
    return thread::goToContentY(entryY, entryHeight, viewportHeight, minY, maxY);
}

QRectF MessageTexts::popoverPlacement(const QRectF &anchor, const QSizeF &overlay) const
{
    return thread::popoverPlacement(anchor, overlay);
}

QPointF MessageTexts::hoverBarPlacement(const QVariantMap &room, double barWidth, double barHeight) const
{
    // A missing key reads as 0, so a caller that leaves out a header edge or a view bound moves
    // the bar without any error.
    const auto number = [&](const char *key) { return room.value(QLatin1String(key)).toDouble(); };
    // Designated initializers must follow the order in which HoverBarRoom declares its fields;
    // keep both in step.
    return thread::hoverBarPlacement({.mine = room.value(QStringLiteral("mine")).toBool(),
                                         .contentLeft = number("contentLeft"),
                                         .contentRight = number("contentRight"),
                                         .contentTop = number("contentTop"),
                                         .headerLeft = number("headerLeft"),
                                         .headerRight = number("headerRight"),
                                         .headerTop = number("headerTop"),
                                         .entryWidth = number("entryWidth"),
                                         .entryHeight = number("entryHeight"),
                                         .viewTop = number("viewTop"),
                                         .viewBottom = number("viewBottom")},
        {barWidth, barHeight});
}

} // namespace vesk
