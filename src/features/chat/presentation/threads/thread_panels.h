#pragma once

#include "core/models/chat_records.h"
#include "features/chat/data/chat_data_records.h"
#include "features/chat/data/message_log.h"
#include "l10n/app_l10n.h"

#include <optional>

namespace vesk {

// Pure helpers of the thread panels.
namespace threads {

// "No replies", "1 reply", "3 replies" by the language's plural rules, zero told apart.
QString repliesCountText(const AppL10n &l10n, int count);

// The idempotency key of a thread reply: "fil-", the time in microseconds, "-", a random number.
QString replyKey(qint64 micros, quint32 random);
// A fresh key: now, and a draw from the process's one random source.
QString freshReplyKey();

// The root of the thread `message` belongs to among `messages`: the last message bearing its
// root id, else the message itself.
ChatMessage rootFor(const MessageLog &messages, const ChatMessage &message);

// The title of a thread row: its name, else the root message's trimmed text, else "Thread".
QString rowTitle(bool french, const ChatThread &thread, const std::optional<QString> &rootText);

QString levelLabel(bool french, ThreadNotificationLevel level);
// The level's value name, as element keys spell it ("defaultLevel", "all", "mentions", "none").
QString levelKey(ThreadNotificationLevel level);

} // namespace threads

} // namespace vesk
