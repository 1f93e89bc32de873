/*
 * Turns a message body into HTML for a rich-text document and keeps a table of pieces that maps
 * document positions and anchors back to the runs they came from. Setters only mark the layout
 * dirty and signal; the first getter afterwards runs build(), which refills the HTML, the pieces
 * and the emoji pictures together. A layout with a source takes its runs from that one and is
 * invalidated along with it. Taps, selections and copies are answered from the pieces, so their
 * lengths have to match what the document really holds.
 */
#include "features/chat/presentation/messages/message_text_layout.h"

#include "core/text/text_direction.h"
#include "design/avatar/avatar_image_cache.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/messages/message_links.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

namespace vesk {

MessageTextLayout::MessageTextLayout(QObject *parent) : QObject(parent) { }

// The flag is set before the signals, because a slot may read html() or partCount() at once and
// must not get the old result. Layouts that use this one as their source hang on layoutChanged()
// and become dirty the same way.
void MessageTextLayout::invalidate()
{
    m_dirty = true;
    emit inputChanged();
    emit layoutChanged();
}

// Like the other setters, stops at an unchanged value, so a repeated assignment causes neither
// signals nor a new build.
void MessageTextLayout::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    invalidate();
}

void MessageTextLayout::setSearchTerm(const QString &term)
{
    if (m_searchTerm == term)
        return;
    m_searchTerm = term;
    invalidate();
}

void MessageTextLayout::setEmojis(CustomEmojiLookup *emojis)
{
    if (m_emojis == emojis)
        return;
    // Without this the previous lookup would go on invalidating the layout.
    disconnect(m_emojiConnection);
    m_emojis = emojis;
    if (emojis)
        m_emojiConnection = connect(emojis, &CustomEmojiLookup::emojisChanged, this, &MessageTextLayout::invalidate);
    invalidate();
}

void MessageTextLayout::setSource(MessageTextLayout *source)
{
    if (m_source == source)
        return;
    disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &MessageTextLayout::layoutChanged, this, &MessageTextLayout::invalidate);
    invalidate();
}

void MessageTextLayout::setPart(int part)
{
    if (m_part == part)
        return;
    m_part = part;
    invalidate();
}

// The parts are held by the layout that reads the body, so the others pass the question on.
int MessageTextLayout::partCount() const
{
    if (m_source)
        return m_source->partCount();
    build();
    return int(m_parts.size());
}

QString MessageTextLayout::partText(int part) const
{
    QString text;
    const QList<MessageRun> runs = m_source ? m_source->partRuns(part) : partRuns(part);
    for (const MessageRun &run : runs)
        text += run.kind == MessageRunKind::customEmoji ? QLatin1Char(':') + run.text + QLatin1Char(':') : run.text;
    return text;
}

QList<MessageRun> MessageTextLayout::partRuns(int part) const
{
    build();
    // value() gives an empty list for a number out of range, so a layout whose part vanished when
    // the body got shorter shows nothing.
    return m_parts.value(part);
}

// The document matters to the HTML: with one set, emojis refer to pictures registered in it;
// without one, to their own addresses.
void MessageTextLayout::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    invalidate();
}

// Called from build(), possibly many times for one address, so each outcome is remembered. An
// address that failed stays in m_unavailable and is not tried again by this layout; one on its way
// stays in m_fetching, so rebuilding neither fetches nor connects twice. When a fetch ends,
// invalidate() causes another build, which looks for the picture in the cache.
std::optional<QImage> MessageTextLayout::emojiPicture(const QString &address) const
{
    if (m_unavailable.contains(address))
        return std::nullopt;
    const int side = qRound(m_emojiSize * 2); // sharp on high-density screens
    AvatarImageCache &cache = AvatarImageCache::instance();
    if (std::optional<QImage> picture = cache.cached(QUrl(address), QSize(side, side)))
        return picture;
    if (m_fetching.contains(address))
        return std::nullopt;
    const QPointer<AvatarFetch> fetch = cache.fetch(QUrl(address), QSize(side, side));
    if (!fetch) {
        m_unavailable.insert(address);
        return std::nullopt;
    }
    m_fetching.insert(address);
    auto *self = const_cast<MessageTextLayout *>(this);
    // `self` is also the context object, so the connection ends with the layout and the lambda
    // cannot run on a destroyed one.
    connect(fetch, &AvatarFetch::finished, self, [self, address](const QImage &image) {
        self->m_fetching.remove(address);
        if (image.isNull())
            self->m_unavailable.insert(address);
        self->invalidate();
    });
    return std::nullopt;
}

void MessageTextLayout::setLinkColor(const QColor &color)
{
    if (m_linkColor == color)
        return;
    m_linkColor = color;
    invalidate();
}

void MessageTextLayout::setHighlightColor(const QColor &color)
{
    if (m_highlightColor == color)
        return;
    m_highlightColor = color;
    invalidate();
}

void MessageTextLayout::setEmojiSize(qreal size)
{
    if (qFuzzyCompare(m_emojiSize, size))
        return;
    m_emojiSize = size;
    invalidate();
}

namespace {

// Line breaks as one character each, as the document will hold them.
QString oneBreakPerLine(QString text)
{
    // Pairs go first: replacing the single "\r" before them would turn "\r\n" into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Matches are found in the raw text and each stretch is escaped on its own. Escaping first would
// shift the positions and let the term "amp" match inside "&amp;".
QString highlighted(const QString &text, const QString &term, const QColor &fill)
{
    const QList<TextSpan> matches = searchMatches(text, term);
    if (matches.isEmpty())
        return text.toHtmlEscaped();
    QString html;
    qsizetype at = 0;
    for (const TextSpan &match : matches) {
        html += text.mid(at, match.start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background-color:%1\">%2</span>")
                    .arg(fill.name(QColor::HexRgb), text.mid(match.start, match.length).toHtmlEscaped());
        at = match.start + match.length;
    }
    html += text.mid(at).toHtmlEscaped();
    return html;
}

} // namespace

// Each run adds exactly one piece, so an index into `runs` is also an index into m_pieces; the
// "run:<n>" anchors rely on that. `position` adds up document characters: plain "hi ", a picture
// for "ok" and a code run start at 0, 3 and 4, but with the emoji still shown as ":ok:" the code
// run starts at 7.
void MessageTextLayout::build() const
{
    if (!m_dirty)
        return;
    // Cleared before the work, so an invalidate() that arrives during the build is not lost.
    m_dirty = false;
    m_pieces.clear();
    m_pictures.clear();
    QList<MessageRun> runs;
    if (m_source) {
        runs = m_source->partRuns(m_part);
    } else {
        // Direction controls of the message stay in it and reverse nothing (see confineDirection).
        QList<MessageRun> whole = parseMessageRuns(confineDirection(oneBreakPerLine(m_text)));
        if (m_emojis && m_emojis->count() > 0)
            whole = withCustomEmojis(whole, m_emojis->codes());
        // Collected before the split, so it keeps the line breaks that the cuts drop.
        m_wholeText.clear();
        for (const MessageRun &run : std::as_const(whole))
            m_wholeText
                += run.kind == MessageRunKind::customEmoji ? QLatin1Char(':') + run.text + QLatin1Char(':') : run.text;
        m_parts = splitIntoParts(whole, partLength);
        runs = m_parts.value(0);
    }

    // Spaces and line breaks kept as written: one document character for each character shown.
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    qsizetype position = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const MessageRun &run = runs.at(i);
        // Assumes one document character for each UTF-16 unit of the run; the emoji case below
        // corrects the length.
        Piece piece{run, position, run.text.size(), false};
        switch (run.kind) {
        // The term is looked for run by run, so a hit that would span plain and bold text is not
        // marked. Code, links and addresses get no highlighting.
        case MessageRunKind::plain: html += highlighted(run.text, m_searchTerm, m_highlightColor); break;
        case MessageRunKind::bold:
            html += QStringLiteral("<span style=\"font-weight:600\">%1</span>")
                        .arg(highlighted(run.text, m_searchTerm, m_highlightColor));
            break;
        case MessageRunKind::italic:
            html += QStringLiteral("<i>%1</i>").arg(highlighted(run.text, m_searchTerm, m_highlightColor));
            break;
        case MessageRunKind::strike:
            html += QStringLiteral("<s>%1</s>").arg(highlighted(run.text, m_searchTerm, m_highlightColor));
            break;
        case MessageRunKind::code:
            html += QStringLiteral("<span style=\"font-family:'Consolas','Courier New',monospace\">%1</span>")
                        .arg(run.text.toHtmlEscaped());
            break;
        case MessageRunKind::link:
        case MessageRunKind::email:
            // One arg() call with all strings replaces in a single pass. Chained calls would take
            // a "%20" inside the link for a placeholder.
            html += QStringLiteral("<a href=\"run:%1\" style=\"color:%2;text-decoration:underline\">%3</a>")
                        .arg(QString::number(i), m_linkColor.name(QColor::HexRgb), run.text.toHtmlEscaped());
            break;
        case MessageRunKind::customEmoji: {
            QString image = m_emojis ? m_emojis->urlOfCode(run.text) : QString();
            // With a document, the address gives way to a resource name once the picture is there,
            // and to nothing until then, which leads to the code being shown as text below.
            if (!image.isEmpty() && m_document) {
                const std::optional<QImage> picture = emojiPicture(image);
                image.clear();
                if (picture) {
                    image = QStringLiteral("vesk-emoji:") + run.text;
                    m_pictures.insert(image, *picture);
                }
            }
            if (image.isEmpty()) {
                const QString shown = QLatin1Char(':') + run.text + QLatin1Char(':');
                piece.docLength = shown.size();
                html += highlighted(shown, m_searchTerm, m_highlightColor);
            } else {
                const int size = qRound(m_emojiSize);
                // A picture takes one position in the document, however long its code is.
                piece.docLength = 1;
                piece.image = true;
                html += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\" style=\"vertical-align:middle\" "
                                       "alt=\":%3:\">")
                            .arg(image.toHtmlEscaped(), QString::number(size), run.text.toHtmlEscaped());
            }
            break;
        }
        }
        position += piece.docLength;
        m_pieces.append(piece);
    }
    html += QStringLiteral("</div>");
    m_html = html;
}

QString MessageTextLayout::html() const
{
    // Has to come first, as it refills m_pictures. The resource names added below are the ones the
    // images in m_html refer to.
    build();
    // Every time: the view's document forgets its resources when it is cleared.
    if (QTextDocument *document = m_document ? m_document->textDocument() : nullptr) {
        for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it)
            document->addResource(QTextDocument::ImageResource, QUrl(it.key()), *it);
    }
    return m_html;
}

QVariantList MessageTextLayout::codeSpans() const
{
    build();
    QVariantList spans;
    for (const Piece &piece : std::as_const(m_pieces)) {
        // A fenced block of nothing but white space is trimmed to an empty run, which has no box
        // to paint. `end` is exclusive.
        if (piece.run.kind == MessageRunKind::code && piece.docLength > 0)
            spans.append(QVariantMap{
                {QStringLiteral("start"), piece.docStart}, {QStringLiteral("end"), piece.docStart + piece.docLength}});
    }
    return spans;
}

QString MessageTextLayout::shownText() const
{
    build();
    if (!m_source)
        return m_wholeText;
    const qsizetype end = m_pieces.isEmpty() ? 0 : m_pieces.last().docStart + m_pieces.last().docLength;
    return textBetween(0, int(end));
}

// Resolves "run:3" to the fourth piece of this part, and to null when the number is malformed, out
// of range or belongs to a run that is no anchor. The pointer goes into m_pieces and is valid only
// until the next build.
const MessageTextLayout::Piece *MessageTextLayout::anchorPiece(const QString &href) const
{
    build();
    if (!href.startsWith(QLatin1String("run:")))
        return nullptr;
    bool ok = false;
    const int index = href.mid(4).toInt(&ok);
    if (!ok || index < 0 || index >= m_pieces.size())
        return nullptr;
    const Piece &piece = m_pieces.at(index);
    const bool anchor = piece.run.kind == MessageRunKind::link || piece.run.kind == MessageRunKind::email;
    return anchor ? &piece : nullptr;
}

QString MessageTextLayout::anchorText(const QString &href) const
{
    const Piece *piece = anchorPiece(href);
    return piece ? piece->run.text : QString();
}

bool MessageTextLayout::isAddress(const QString &href) const
{
    const Piece *piece = anchorPiece(href);
    return piece && piece->run.kind == MessageRunKind::email;
}

QString MessageTextLayout::activate(const QString &href)
{
    const Piece *piece = anchorPiece(href);
    if (!piece)
        return {};
    // A copy, since `piece` does not outlast a rebuild.
    const QString text = piece->run.text;
    // Only a link goes to the launcher. An address, and a link that was blocked or failed to open,
    // is copied instead.
    if (piece->run.kind == MessageRunKind::link && MessageLinkLauncher().open(text) == LinkOpenResult::opened)
        return QStringLiteral("opened");
    copy(text);
    emit copiedOnTap();
    return QStringLiteral("copied");
}

// Clips the range to each piece, so positions beyond the text do no harm and the two ends may come
// in either order. With plain "hi " followed by a picture for "ok", the range 2 to 4 reads "
// :ok:"; with the code shown as text, the same range reads " :".
QString MessageTextLayout::textBetween(int start, int end) const
{
    build();
    if (end < start)
        std::swap(start, end);
    QString text;
    for (const Piece &piece : std::as_const(m_pieces)) {
        const qsizetype from = qMax<qsizetype>(start, piece.docStart);
        const qsizetype to = qMin<qsizetype>(end, piece.docStart + piece.docLength);
        if (from >= to)
            continue;
        // A picture is a single position, so it is either outside the range or yields its whole
        // code.
        if (piece.image)
            text += QLatin1Char(':') + piece.run.text + QLatin1Char(':');
        else if (piece.run.kind == MessageRunKind::customEmoji)
            text += (QLatin1Char(':') + piece.run.text + QLatin1Char(':')).mid(from - piece.docStart, to - from);
        else
            text += piece.run.text.mid(from - piece.docStart, to - from);
    }
    return text;
}

void MessageTextLayout::copy(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace vesk
