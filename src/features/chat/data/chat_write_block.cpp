/*
 * Maps the service's error code for a refused send to the reason the composer is closed, through
 * one fixed table; a code that is absent or unlisted gives no block.
 */
#include "features/chat/data/chat_write_block.h"

#include <QHash>

namespace vesk {

std::optional<ChatWriteBlock> writeBlockFromCode(const std::optional<QString> &code)
{
    if (!code)
        return std::nullopt;
    // Built once, on the first call that brings a code.
    static const QHash<QString, ChatWriteBlock> blocks{
        {QStringLiteral("CHANNEL_READ_ONLY"), ChatWriteBlock::ReadOnly},
        {QStringLiteral("CHANNEL_MEMBER_MUTED"), ChatWriteBlock::Muted},
        {QStringLiteral("CHANNEL_LOBBY_ACTIVE"), ChatWriteBlock::Lobby},
        {QStringLiteral("CHANNEL_CHAT_PERMISSION_DENIED"), ChatWriteBlock::NoPermission},
        {QStringLiteral("GUEST_CHAT_OUTSIDE_MEETING"), ChatWriteBlock::GuestOutsideMeeting},
    };
    const auto it = blocks.constFind(*code);
    return it == blocks.cend() ? std::nullopt : std::optional<ChatWriteBlock>(*it);
}

} // namespace vesk
