/*
 * Packs what a call window needs into one command-line argument and reads it back in the new
 * process. encode writes compact JSON as unpadded base64url, and decode reverses it, returning
 * nothing unless the text yields an object with a non-empty meeting id. parseCallWindowArgs finds
 * the marker in the argument list and passes the next entry to decode.
 */
#include "features/meeting/window/call_window_arguments.h"

#include "core/api/json_read.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

std::optional<CallWindowArguments> CallWindowArguments::decode(const QString &text)
{
    QByteArray encoded = text.toLatin1();
    // Restores the padding that encode leaves out: 7 bytes encode to 10 characters, so two "="
    // bring the length to 12.
    while (encoded.size() % 4 != 0)
        encoded += '=';
    const auto bytes = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    const std::optional<QJsonObject> object = json::objectFromText(*bytes);
    if (!object)
        return std::nullopt;
    const QJsonValue meetingId = object->value(QLatin1String("meetingId"));
    if (!meetingId.isString() || meetingId.toString().isEmpty())
        return std::nullopt;
    CallWindowArguments arguments;
    arguments.meetingId = meetingId.toString();
    const QJsonValue title = object->value(QLatin1String("title"));
    // An empty or non-string title is dropped without rejecting the rest.
    if (title.isString() && !title.toString().isEmpty())
        arguments.title = title.toString();
    // Only a JSON true counts; the string "true" or the number 1 gives false.
    arguments.video = object->value(QLatin1String("video")) == QJsonValue(true);
    return arguments;
}

QString CallWindowArguments::encode() const
{
    QJsonObject object{{QStringLiteral("meetingId"), meetingId}, {QStringLiteral("video"), video}};
    if (title)
        object.insert(QStringLiteral("title"), *title);
    return QString::fromLatin1(QJsonDocument(object)
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<CallWindowArguments> parseCallWindowArgs(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--call-window"));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return CallWindowArguments::decode(arguments.at(at + 1));
}

} // namespace vesk
