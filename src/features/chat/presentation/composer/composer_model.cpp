/*
 * Holds what a message being written consists of beyond the field itself, and packs it into a
 * submission on request. Attachments and picked people accumulate until clearAfterSend(), while
 * submission() only reads them, so it must be called before the clearing. Paste, wrap and insert
 * do not alter the stored text: they return the new text and cursor for the field, whose content
 * comes back through setText().
 */
#include "features/chat/presentation/composer/composer_model.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vesk {

namespace {

QVariantMap editMap(const TextEdit &edit)
{
    return QVariantMap{{QStringLiteral("text"), edit.text}, {QStringLiteral("cursor"), edit.cursor}};
}

} // namespace

// People sharing an identifier yield one entry, at the place of the first.
QStringList ComposerSubmission::mentionIds() const
{
    QStringList ids;
    for (const Person &person : mentions) {
        if (!person.id.isEmpty() && !ids.contains(person.id))
            ids.append(person.id);
    }
    return ids;
}

ComposerModel::ComposerModel(QObject *parent) : QObject(parent)
{
    // canSend depends on the text but is notified by changed, so each text change must be passed
    // on or the send state would go stale.
    connect(this, &ComposerModel::textChanged, this, &ComposerModel::changed);
}

void ComposerModel::setText(const QString &text)
{
    // Stops a field and a model bound to each other from echoing the same text back and forth.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

bool ComposerModel::canSend() const
{
    // Length is counted after trimming: 8000 units may go, 8001 may not, even with attachments.
    // Text made only of spaces counts as 0 and needs an attachment.
    const int length = trimmedLength();
    return length <= kLimit && (length > 0 || !m_attachments.isEmpty());
}

QVariantList ComposerModel::attachmentRows() const
{
    QVariantList rows;
    for (const MessageAttachment &attachment : m_attachments) {
        rows.append(
            QVariantMap{{QStringLiteral("fileRef"), attachment.fileRef}, {QStringLiteral("name"), attachment.name},
                {QStringLiteral("image"), attachment.kind == MessageAttachmentKind::image}});
    }
    return rows;
}

void ComposerModel::addAttachment(const MessageAttachment &attachment)
{
    m_attachments.append(attachment);
    emit changed();
}

// Accepts the rows ComposerHost::loadRecentFiles() produces. A row without a fileRef is dropped
// silently, with no signal.
void ComposerModel::addAttachmentRow(const QVariantMap &row)
{
    MessageAttachment attachment;
    attachment.fileRef = row.value(QStringLiteral("fileRef")).toString();
    attachment.name = row.value(QStringLiteral("name")).toString();
    attachment.kind
        = row.value(QStringLiteral("image")).toBool() ? MessageAttachmentKind::image : MessageAttachmentKind::file;
    const QString mime = row.value(QStringLiteral("mime")).toString();
    if (!mime.isEmpty())
        attachment.mime = mime;
    bool sized = false;
    const qint64 size = row.value(QStringLiteral("size")).toLongLong(&sized);
    // The size is kept only when present, numeric and not negative: 0 is stored, while -1 or "abc"
    // leaves it unset.
    if (sized && size >= 0 && row.contains(QStringLiteral("size")))
        attachment.sizeBytes = size;
    if (attachment.fileRef.isEmpty())
        return;
    addAttachment(attachment);
}

void ComposerModel::addGif(const QString &name)
{
    // The reference is derived from the name: "bravo.gif" becomes "gif-bravo.gif". Adding it twice
    // gives two attachments.
    addAttachment(MessageAttachment{QStringLiteral("gif-") + name, name, MessageAttachmentKind::image, {}, {}});
}

void ComposerModel::removeAttachment(int index)
{
    // An index that no longer matches a row is ignored.
    if (index < 0 || index >= m_attachments.size())
        return;
    m_attachments.removeAt(index);
    emit changed();
}

void ComposerModel::addMention(const Person &person)
{
    // Picks are stored as they come, repeats included, and without a signal since no property
    // shows them; submission() does the filtering.
    m_mentions.append(person);
}

ComposerSubmission ComposerModel::submission() const
{
    ComposerSubmission submission;
    submission.text = m_text.trimmed();
    submission.attachments = m_attachments;
    for (const Person &person : m_mentions) {
        // A person picked and then erased from the text stays in the list but is left out here. If
        // "@name" is typed again before sending, the mention counts once more.
        if (m_text.contains(QLatin1Char('@') + person.name) && !submission.mentions.contains(person))
            submission.mentions.append(person);
    }
    return submission;
}

void ComposerModel::clearAfterSend()
{
    // The text is left alone: the field owns it and must be emptied separately.
    m_attachments.clear();
    m_mentions.clear();
    m_pasteKind.reset();
    emit changed();
}

QVariantMap ComposerModel::pasteText(
    const QString &clipboard, const QString &text, int selectionStart, int selectionEnd)
{
    // Returning early keeps the previous paste's notice, as nothing was pasted.
    if (clipboard.isEmpty())
        return {};
    const PastedContent pasted = classifyPaste(clipboard);
    m_pasteKind = pasted.kind;
    emit changed();
    // The classified text is inserted, not the raw clipboard, so what classifyPaste() returns is
    // what reaches the field.
    return editMap(insertAtCursor(text, selectionStart, selectionEnd, pasted.text));
}

QVariantMap ComposerModel::paste(const QString &text, int selectionStart, int selectionEnd)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // A missing clipboard is treated as an empty one, giving an empty map.
    return pasteText(clipboard ? clipboard->text() : QString(), text, selectionStart, selectionEnd);
}

QVariantMap ComposerModel::wrap(const QString &text, int selectionStart, int selectionEnd, const QString &marker) const
{
    return editMap(wrapSelection(text, selectionStart, selectionEnd, marker));
}

QVariantMap ComposerModel::insert(
    const QString &text, int selectionStart, int selectionEnd, const QString &inserted) const
{
    return editMap(insertAtCursor(text, selectionStart, selectionEnd, inserted));
}

QString ComposerModel::pasteNotice(bool french, int kind) const
{
    switch (PasteKind(kind)) {
    case PasteKind::link: return french ? QStringLiteral("Lien détecté") : QStringLiteral("Link detected");
    case PasteKind::email: return french ? QStringLiteral("Adresse détectée") : QStringLiteral("Address detected");
    case PasteKind::code:
        return french ? QStringLiteral("Bloc de code détecté — la mise en forme est conservée")
                      : QStringLiteral("Code block detected — formatting preserved");
    // Plain and multiline pastes need no notice, and a kind without a case here gives the same
    // empty string.
    case PasteKind::plain:
    case PasteKind::multiline: break;
    }
    return {};
}

QStringList ComposerModel::gifNames() const
{
    return {QStringLiteral("bravo.gif"), QStringLiteral("merci.gif"), QStringLiteral("celebration.gif"),
        QStringLiteral("pouce-leve.gif"), QStringLiteral("reflexion.gif"), QStringLiteral("au-travail.gif")};
}

} // namespace vesk
