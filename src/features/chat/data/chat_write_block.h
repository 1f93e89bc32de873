#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace vesk {

namespace chatwrite {
Q_NAMESPACE

// Why the composer is replaced by a notice in a conversation.
enum class ChatWriteBlock { ReadOnly, Muted, Lobby, NoPermission, GuestOutsideMeeting };
Q_ENUM_NS(ChatWriteBlock)

} // namespace chatwrite

using chatwrite::ChatWriteBlock;

// The block a failed send's service code means; none for any other code (exact match).
std::optional<ChatWriteBlock> writeBlockFromCode(const std::optional<QString> &code);

} // namespace vesk
