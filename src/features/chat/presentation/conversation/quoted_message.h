#pragma once

#include "core/models/chat_records.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// The message a reply being written answers, as the composer shows it; not `valid` (every
// field empty) while there is none.
struct QuotedMessage {
    Q_GADGET
    QML_VALUE_TYPE(quotedMessage)
    Q_PROPERTY(bool valid READ valid)
    Q_PROPERTY(QString messageId MEMBER messageId)
    Q_PROPERTY(QString authorName MEMBER authorName)
    Q_PROPERTY(QString timeLabel MEMBER timeLabel)
    Q_PROPERTY(QString text MEMBER text)
public:
    QString messageId;
    QString authorName;
    QString timeLabel;
    QString text;

    bool valid() const { return !messageId.isEmpty(); }

    static QuotedMessage of(const std::optional<MessageQuote> &quote)
    {
        return quote ? QuotedMessage{quote->messageId, quote->authorName, quote->timeLabel, quote->text}
                     : QuotedMessage();
    }
    std::optional<MessageQuote> quote() const
    {
        return valid() ? std::optional<MessageQuote>(MessageQuote{messageId, authorName, timeLabel, text})
                       : std::nullopt;
    }

    friend bool operator==(const QuotedMessage &, const QuotedMessage &) = default;
};

} // namespace vesk
