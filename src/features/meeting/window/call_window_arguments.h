#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

// What a meeting hands to the detached call window it starts: "--call-window" followed by a
// base64url JSON object {"meetingId": ..., "title": ..., "video": true|false}.
struct CallWindowArguments {
    QString meetingId; // never empty
    std::optional<QString> title;
    bool video = false;

    static std::optional<CallWindowArguments> decode(const QString &text);
    QString encode() const;

    friend bool operator==(const CallWindowArguments &, const CallWindowArguments &) = default;
};

// The arguments after the first "--call-window"; nothing when it is absent, last, or unreadable.
std::optional<CallWindowArguments> parseCallWindowArgs(const QStringList &arguments);

} // namespace vesk
