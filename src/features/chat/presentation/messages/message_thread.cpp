/*
 * Computes the wording and geometry of a message thread from its arguments alone. The wording
 * functions choose French or English by a flag and fall back to general words when a name or type
 * is missing. The placement functions pick a preferred position and then limit it to the given
 * bounds; where the space is too small, the limit applied last wins. Positions and bounds passed
 * together must share one coordinate system.
 */
#include "features/chat/presentation/messages/message_thread.h"

#include "l10n/icu_format.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace vesk {

namespace thread {

// Answers the index of the first message after the last read one that someone else wrote and that
// is no system event, or -1. With the last read at 2, my own at 3 and a system event at 4, the
// answer is 5 if another person wrote that one.
int positionDuTraitParId(const QList<ChatMessage> &messages, const QString &lastReadId)
{
    if (lastReadId.isEmpty())
        return -1;
    qsizetype i = 0;
    while (i < messages.size() && messages.at(i).id != lastReadId)
        ++i;
    // The increment steps over the last read message itself. When its id was not found, i is
    // already at the end and the loop does not run.
    for (++i; i < messages.size(); ++i) {
        const ChatMessage &m = messages.at(i);
        if (!m.author.isMe && !m.systemEvent)
            return int(i);
    }
    return -1;
}

QString systemEventLabel(bool french, const QString &actorName, const MessageSystemEvent &event)
{
    const QString actor = !actorName.isEmpty() ? actorName
        : french                               ? QStringLiteral("Utilisateur inconnu")
                                               : QStringLiteral("Unknown user");
    const QString target = event.targetName.value_or(QString());
    const QString &type = event.messageType;
    const auto say = [&](const char *english, const char *francais) {
        return actor + QString::fromUtf8(french ? francais : english);
    };
    if (type == u"SYSTEM_JOIN") {
        // A target other than the actor means that the actor added someone; without one, or with
        // the same name, the actor joined.
        if (!target.isEmpty() && target != actor)
            return french ? actor + QStringLiteral(" a ajouté ") + target + u'.'
                          : actor + QStringLiteral(" added ") + target + u'.';
        return say(" joined the channel.", " a rejoint le canal.");
    }
    struct Sentence {
        const char16_t *type;
        const char *english;
        const char *francais;
    };
    // Said after the actor's name.
    static const Sentence simple[] = {
        {u"SYSTEM_LEAVE", " left the channel.", " a quitté le canal."},
        {u"SYSTEM_TOPIC_CHANGED", " changed the channel topic.", " a modifié le sujet du canal."},
        {u"SYSTEM_READ_ONLY", " made the channel read-only.", " a passé le canal en lecture seule."},
        {u"SYSTEM_READ_ONLY_OFF", " reopened the channel to everyone.", " a rouvert le canal à tous."},
        {u"SYSTEM_MADE_PUBLIC", " made the channel public.", " a rendu le canal public."},
        {u"SYSTEM_MADE_PRIVATE", " made the channel private.", " a rendu le canal privé."},
    };
    // "%1" the actor, "%2" the target.
    static const Sentence targeted[] = {
        {u"SYSTEM_MOD_PROMOTED", "%1 made %2 a moderator.", "%1 a promu %2 modérateur."},
        {u"SYSTEM_MOD_DEMOTED", "%1 removed %2 as moderator.", "%1 a retiré son rôle de modérateur à %2."},
        {u"SYSTEM_MEMBER_BANNED", "%1 banned %2.", "%1 a banni %2."},
        {u"SYSTEM_MEMBER_UNBANNED", "%1 unbanned %2.", "%1 a levé le bannissement de %2."},
        {u"SYSTEM_MEMBER_MUTED", "%1 muted %2.", "%1 a réduit %2 au silence."},
        {u"SYSTEM_MEMBER_UNMUTED", "%1 unmuted %2.", "%1 a rendu la parole à %2."},
    };
    for (const Sentence &entry : simple) {
        if (type == entry.type)
            return say(entry.english, entry.francais);
    }
    for (const Sentence &entry : targeted) {
        // Without a target the general sentence below is used, rather than one with a gap. Both
        // names go into a single arg call, so a "%2" inside the actor's name is not replaced.
        if (type == entry.type && !target.isEmpty())
            return QString::fromUtf8(french ? entry.francais : entry.english).arg(actor, target);
    }
    // Types found in neither table end here too.
    return say(" changed the channel.", " a modifié le canal.");
}

std::optional<QString> tailleLisible(bool french, std::optional<qint64> bytes)
{
    if (!bytes)
        return std::nullopt;
    // The limit is one byte under 1024 * 1024, so 1048576 bytes already read as 1.0 MB.
    if (*bytes > 1048575)
        return QString::number(double(*bytes) / 1048576.0, 'f', 1)
            + (french ? QStringLiteral(" Mo") : QStringLiteral(" MB"));
    // Rounds up: 1 byte gives 1 KB, 1025 give 2 KB, and 0 stays 0 KB.
    return QString::number((*bytes + 1023) / 1024) + (french ? QStringLiteral(" Ko") : QStringLiteral(" KB"));
}

QString readersCount(bool french, int readers)
{
    // A test for 1 would not do: by the CLDR plural rules 0 is singular in French and plural in
    // English.
    const bool one = icu_format::pluralCategory(french ? QStringLiteral("fr") : QStringLiteral("en"), readers)
        == QLatin1String("one");
    if (french)
        return QString::number(readers)
            + (one ? QStringLiteral(" personne a lu ce message") : QStringLiteral(" personnes ont lu ce message"));
    return QString::number(readers)
        + (one ? QStringLiteral(" person read this message") : QStringLiteral(" people read this message"));
}

QString spokenLine(bool french, const QString &sender, const QString &time, const QString &text, bool deleted,
    const QStringList &fileNames)
{
    QString line = !sender.isEmpty() ? sender
        : french                     ? QStringLiteral("Utilisateur inconnu")
                                     : QStringLiteral("Unknown user");
    if (!time.isEmpty())
        line += QStringLiteral(", ") + time;
    QStringList said;
    // The notice replaces the text of a deleted message; file names are still added after it.
    if (deleted)
        said << (french ? QStringLiteral("Message supprimé") : QStringLiteral("Deleted message"));
    else if (const QString trimmed = text.trimmed(); !trimmed.isEmpty())
        said << trimmed;
    said << fileNames;
    // The colon appears only when something follows it, as in "Name, 10:42: text, file.pdf".
    if (!said.isEmpty())
        line += QStringLiteral(": ") + said.join(QStringLiteral(", "));
    return line;
}

double bubbleMaxWidth(double available, double horizontalPadding)
{
    // 600 available with a padding of 20 gives (600 - 20 - 38) * 0.7 = 379.4. The result stops
    // growing at 560, once 838 remain beside the padding.
    return std::clamp((available - horizontalPadding - 32 - 6) * 0.7, 0.0, 560.0);
}

double goToContentY(double entryY, double entryHeight, double viewportHeight, double minY, double maxY)
{
    // Leaves 70% of the free height above the entry and 30% under it: an entry at 1000, 100 high,
    // in a view of 600 gives 650, so 350 are free above and 150 below.
    const double target = entryY + entryHeight - viewportHeight + 0.3 * (viewportHeight - entryHeight);
    return std::max(minY, std::min(target, maxY));
}

double revealContentY(
    double top, double bottom, double contentY, double viewportHeight, double margin, double minY, double maxY)
{
    // A range already in view does not move. One that ends below scrolls just far enough, but not
    // past its own top: in a view of 500 at 0 with a margin of 10, a range 600 to 700 gives 210,
    // while 100 to 900 gives 90 and not 410.
    double next = contentY;
    if (top < contentY)
        next = top - margin;
    else if (bottom > contentY + viewportHeight)
        next = std::min(bottom + margin - viewportHeight, top - margin);
    // The inner maximum keeps the range valid when maxY lies under minY; minY then wins.
    return std::max(minY, std::min(next, std::max(minY, maxY)));
}

PlaceholderArt placeholderArt(const QString &name)
{
    quint32 h0 = 0;
    // Hashes whole code points, so a character outside the basic plane counts once. The unsigned
    // product may wrap, which leaves the 31 bits kept by the mask unchanged. The same name gives
    // the same art.
    for (const char32_t c : name.toUcs4())
        h0 = (h0 * 31 + c) & 0x7fffffffu;
    PlaceholderArt art;
    art.hue = int(h0 % 360);
    // The condition holds for k from 0 to 4, so there are five bars.
    for (int k = 0; 0.28 + 0.115 * k < 0.82; ++k) {
        // A shift by 32 or more would be undefined, hence the guard.
        const quint32 g = k * 3 < 32 ? h0 >> (3 * k) : 0;
        // Widths run from 0.35 to 0.84: a g of 123 leaves 23 and gives 0.58.
        art.barWidths.append(double(g % 50) / 100.0 + 0.35);
    }
    return art;
}

QPointF hoverBarPlacement(const HoverBarRoom &room, QSizeF bar)
{
    constexpr double gap = 8;
    // The bubble's text starts this far below its top edge; the bar keeps this much off it.
    constexpr double kBubbleTextInset = 8;
    constexpr double kTextClearance = 2;
    // Beside the bubble if the bar fits there, to the right of others' messages and to the left of
    // mine. Content ending at 300 and a bar of 120 need 428 of the entry's width.
    if (const bool after = !room.mine && room.contentRight + gap + bar.width() <= room.entryWidth;
        after || (room.mine && room.contentLeft - gap - bar.width() >= 0)) {
        // Never above viewTop, since std::clamp is undefined when its bounds are crossed.
        const double lowest = std::max(room.viewTop, room.viewBottom - bar.height());
        return {after ? room.contentRight + gap : room.contentLeft - gap - bar.width(),
            std::clamp(room.contentTop, room.viewTop, lowest)};
    }
    // Else the entry's top right corner, raised until its bottom stands over the bubble's top edge
    // (in the bubble's padding), clear of the first line of text: over the run's header or the
    // space above the entry instead. Moved down into view when that is out of it.
    const double left = std::max(0.0, room.entryWidth - bar.width());
    // With contentTop at 10 and a bar 32 high this is -16: the bar ends at 16, 2 above the text
    // that starts at 18.
    double clearOfText = std::min(0.0, room.contentTop + kBubbleTextInset - kTextClearance - bar.height());
    // The header's time (at the right end of my messages) stands under that corner: over it too.
    if (room.headerLeft < room.headerRight && room.headerRight > left && room.headerLeft < left + bar.width())
        clearOfText = std::min(clearOfText, room.headerTop - kTextClearance - bar.height());
    const double top = std::clamp(clearOfText, room.viewTop, std::max(room.viewTop, room.viewBottom - bar.height()));
    // Applied last, so an entry mostly scrolled out above keeps the bar from sliding under its
    // bottom edge, even if the bar then leaves the view.
    return {left, std::min(top, std::max(0.0, room.entryHeight - bar.height()))};
}

QRectF popoverPlacement(const QRectF &anchor, const QSizeF &overlay)
{
    // Leaves 8 free on each side, and gives 0 rather than a negative size in a tiny overlay.
    const double width = std::max(0.0, std::min(overlay.width() - 16, 340.0));
    const double height = std::max(0.0, std::min(overlay.height() - 16, 480.0));
    double top = anchor.bottom() + 4;
    // Prefers the place under the anchor, then above it, then against the bottom edge. In an
    // overlay 700 high with a popover of 480, an anchor from 500 to 530 puts the top at 16; one
    // from 300 to 330 fits neither way and gives 212.
    if (top + height > overlay.height() - 8) {
        top = anchor.top() - 4 - height;
        if (top < 8)
            top = overlay.height() - 8 - height;
    }
    top = std::max(top, 8.0);
    double left = anchor.left();
    if (left + width > overlay.width() - 8)
        left = overlay.width() - 8 - width;
    // Comes after the shift to the left, so the left margin wins in a narrow overlay.
    left = std::max(left, 8.0);
    return {left, top, width, height};
}

} // namespace thread

} // namespace vesk
