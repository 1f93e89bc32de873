#pragma once

#include "features/chat/presentation/messages/custom_emoji_lookup.h"
#include "features/chat/presentation/messages/message_text.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class RemoteChatRepository;

// A message body made ready for a rich-text view: the runs as one rich text (links and
// addresses as anchors "run:<n>", search matches highlighted, custom emojis as images), the
// document positions of the code runs (boxes are painted under them), and the operations the
// view forwards: activating a link or address, and copying what is selected as it reads.
// A text edit does not fetch pictures itself: with `document` set, emoji pictures are fetched
// here (the avatar image cache: http(s) only, bounded) and handed to that document; a code shows
// as written until its picture has arrived.
//
// A long body is shown in parts (`splitIntoParts`), each in a view of its own, so that no view
// lays out more than a part at once. The layout given `text` reads the body and is the first
// part; the other parts' layouts take their runs from it (`source`, `part`).
class MessageTextLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputChanged)
    Q_PROPERTY(QString searchTerm READ searchTerm WRITE setSearchTerm NOTIFY inputChanged)
    Q_PROPERTY(vesk::CustomEmojiLookup *emojis READ emojis WRITE setEmojis NOTIFY inputChanged)
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY inputChanged)
    Q_PROPERTY(QColor linkColor MEMBER m_linkColor WRITE setLinkColor NOTIFY inputChanged)
    Q_PROPERTY(QColor highlightColor MEMBER m_highlightColor WRITE setHighlightColor NOTIFY inputChanged)
    // Pixel size of an emoji picture (1.4 times the text's size).
    Q_PROPERTY(qreal emojiSize MEMBER m_emojiSize WRITE setEmojiSize NOTIFY inputChanged)
    Q_PROPERTY(QString html READ html NOTIFY layoutChanged)
    // [{start, end}] document positions of the code runs.
    Q_PROPERTY(QVariantList codeSpans READ codeSpans NOTIFY layoutChanged)
    // What a person reads, emoji codes included: what "Copy" takes when nothing is selected.
    // The first part's layout reads the whole body; another part's, that part.
    Q_PROPERTY(QString shownText READ shownText NOTIFY layoutChanged)
    // The first part's layout, for another part's; and which part (1 and up) that is.
    Q_PROPERTY(vesk::MessageTextLayout *source READ source WRITE setSource NOTIFY inputChanged)
    Q_PROPERTY(int part READ part WRITE setPart NOTIFY inputChanged)
    Q_PROPERTY(int partCount READ partCount NOTIFY layoutChanged)
public:
    // The length of a part, in UTF-16 units: one part is laid out well within a frame.
    static constexpr qsizetype partLength = 2000;

    explicit MessageTextLayout(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString searchTerm() const { return m_searchTerm; }
    void setSearchTerm(const QString &term);
    CustomEmojiLookup *emojis() const { return m_emojis; }
    void setEmojis(CustomEmojiLookup *emojis);
    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    void setLinkColor(const QColor &color);
    void setHighlightColor(const QColor &color);
    void setEmojiSize(qreal size);
    MessageTextLayout *source() const { return m_source; }
    void setSource(MessageTextLayout *source);
    int part() const { return m_part; }
    void setPart(int part);
    int partCount() const;
    // What part `part` (0 for the first) reads, emoji codes included.
    QString partText(int part) const;

    QString html() const;
    QVariantList codeSpans() const;
    QString shownText() const;

    // A tap on the anchor `href`: a link opens in the browser, or is copied when it cannot be
    // opened; an address is copied. Answers "opened", "copied" or "" (no such anchor).
    Q_INVOKABLE QString activate(const QString &href);
    // The link or address behind `href` as written ("" when none), and whether it is an address.
    Q_INVOKABLE QString anchorText(const QString &href) const;
    Q_INVOKABLE bool isAddress(const QString &href) const;
    // The text between two document positions as it reads (emojis as ":code:").
    Q_INVOKABLE QString textBetween(int start, int end) const;
    Q_INVOKABLE void copy(const QString &text) const;

signals:
    void inputChanged();
    void layoutChanged();
    // A link or address went to the clipboard because of a tap.
    void copiedOnTap();

private:
    struct Piece {
        MessageRun run;
        qsizetype docStart = 0;
        qsizetype docLength = 0;
        bool image = false;
    };
    void invalidate();
    void build() const;
    // The runs of part `part` (0 for the first), once read.
    QList<MessageRun> partRuns(int part) const;
    // The picture at `address` at the shown size once fetched; starts the fetch otherwise.
    std::optional<QImage> emojiPicture(const QString &address) const;
    const Piece *anchorPiece(const QString &href) const;

    QString m_text;
    QString m_searchTerm;
    QPointer<CustomEmojiLookup> m_emojis;
    QMetaObject::Connection m_emojiConnection;
    QPointer<QQuickTextDocument> m_document;
    mutable QSet<QString> m_fetching; // addresses
    mutable QSet<QString> m_unavailable; // addresses whose picture could not be loaded
    QColor m_linkColor = Qt::blue;
    QColor m_highlightColor = Qt::yellow;
    qreal m_emojiSize = 20;
    QPointer<MessageTextLayout> m_source;
    QMetaObject::Connection m_sourceConnection;
    int m_part = 0;

    mutable bool m_dirty = true;
    // The first part's layout: the whole body's runs, in parts.
    mutable QList<QList<MessageRun>> m_parts;
    mutable QString m_wholeText;
    mutable QList<Piece> m_pieces;
    mutable QString m_html;
    mutable QHash<QString, QImage> m_pictures; // resource name -> picture in the document
};

} // namespace vesk
