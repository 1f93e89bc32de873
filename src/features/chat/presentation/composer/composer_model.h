#pragma once

#include "core/models/chat_records.h"
#include "core/models/people.h"
#include "features/chat/presentation/composer/composer_text.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// What the composer hands its host on a send.
struct ComposerSubmission {
    Q_GADGET
    QML_VALUE_TYPE(composerSubmission)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int attachmentCount READ attachmentCount)
public:
    QString text; // trimmed; may be empty when attachments go
    QList<MessageAttachment> attachments; // in the order they were added
    QList<Person> mentions; // picked and still written "@name" in the text, once each, in pick order

    int attachmentCount() const { return int(attachments.size()); }
    // The mentioned people's identifiers; a person known only by a label has none and is left out.
    QStringList mentionIds() const;
    friend bool operator==(const ComposerSubmission &, const ComposerSubmission &) = default;
};

// The composer's own state beside its text field: the pending attachments, the people picked
// for mentions, the kind of the last own paste, and the length rule. QML keeps `text` in step
// with the field.
class ComposerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int trimmedLength READ trimmedLength NOTIFY textChanged)
    Q_PROPERTY(bool counterShown READ counterShown NOTIFY textChanged)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY textChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(QVariantList attachments READ attachmentRows NOTIFY changed)
    // -1 without a paste notice, else the PasteKind of the last own paste.
    Q_PROPERTY(int pasteKind READ pasteKindValue NOTIFY changed)
    Q_PROPERTY(int limit READ limit CONSTANT)
public:
    static constexpr int kLimit = 8000;
    static constexpr int kCounterFrom = 7500;

    explicit ComposerModel(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // UTF-16 units once trimmed.
    int trimmedLength() const { return int(m_text.trimmed().size()); }
    bool counterShown() const { return trimmedLength() >= kCounterFrom; }
    bool overLimit() const { return trimmedLength() > kLimit; }
    bool canSend() const;
    QVariantList attachmentRows() const;
    int pasteKindValue() const { return m_pasteKind ? int(*m_pasteKind) : -1; }
    int limit() const { return kLimit; }
    const QList<MessageAttachment> &attachments() const { return m_attachments; }

    void addAttachment(const MessageAttachment &attachment);
    // {fileRef, name, image, mime, size}
    Q_INVOKABLE void addAttachmentRow(const QVariantMap &row);
    Q_INVOKABLE void addGif(const QString &name);
    Q_INVOKABLE void removeAttachment(int index);
    Q_INVOKABLE void addMention(const vesk::Person &person);

    // The submission for the text as it is now (the host decides what it becomes).
    Q_INVOKABLE vesk::ComposerSubmission submission() const;
    // After a send: attachments, mentions and the paste notice are gone.
    Q_INVOKABLE void clearAfterSend();

    // The composer's own paste of `clipboard` into the field: {text, cursor}, or an empty map
    // when there is nothing to paste.
    Q_INVOKABLE QVariantMap pasteText(
        const QString &clipboard, const QString &text, int selectionStart, int selectionEnd);
    // Reads the clipboard's plain text.
    Q_INVOKABLE QVariantMap paste(const QString &text, int selectionStart, int selectionEnd);
    Q_INVOKABLE QVariantMap wrap(
        const QString &text, int selectionStart, int selectionEnd, const QString &marker) const;
    Q_INVOKABLE QVariantMap insert(
        const QString &text, int selectionStart, int selectionEnd, const QString &inserted) const;
    Q_INVOKABLE QString pasteNotice(bool french, int kind) const;
    // The names the composer offers as GIFs, in order.
    Q_INVOKABLE QStringList gifNames() const;

signals:
    void textChanged();
    void changed();

private:
    QString m_text;
    QList<MessageAttachment> m_attachments;
    QList<Person> m_mentions;
    std::optional<PasteKind> m_pasteKind;
};

} // namespace vesk
