/*
 * Copies or revokes a channel's meeting link through the chat repository. Both calls are
 * coroutines that check their inputs, await the repository and answer with an enum value. Copying
 * passes the fetched number and code to the link maker, then the link to the clipboard writer.
 */
#include "meeting_link_actions.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/data/remote_chat_repository.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vesk::meeting {

namespace {

void toSystemClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

MeetingLinkActions::MeetingLinkActions(RemoteChatRepository *chat, LinkMaker linkOf, QObject *parent)
    : QObject(parent), m_chat(chat), m_linkOf(std::move(linkOf)), m_clipboard(toSystemClipboard)
{
}

MeetingLinkActions::MeetingLinkActions(QObject *parent) : QObject(parent), m_clipboard(toSystemClipboard) { }

QCoro::Task<MeetingLinkCopy> MeetingLinkActions::copyMeetingLink(QString channelId)
{
    const LifetimeGuard guard(this);
    if (!m_chat || !m_linkOf || channelId.isEmpty())
        co_return MeetingLinkCopy::unavailable;
    const QPointer<RemoteChatRepository> chat = m_chat;
    const std::optional<MeetingAccess> access = co_await chat->fetchMeetingAccess(channelId);
    // The link maker and clipboard writer are members, so they may be touched after the await only
    // while this object lives.
    if (!guard.alive() || !access)
        co_return MeetingLinkCopy::unavailable;
    const std::optional<QString> link = m_linkOf(access->number, access->linkCode().value_or(QString()));
    if (!link)
        co_return MeetingLinkCopy::unavailable;
    m_clipboard(*link);
    co_return MeetingLinkCopy::copied;
}

// Unlike the copy, nothing reads a member after the await, so no lifetime guard is held.
QCoro::Task<MeetingLinkRevoke> MeetingLinkActions::revokeMeetingLink(QString channelId)
{
    if (!m_chat || channelId.isEmpty())
        co_return MeetingLinkRevoke::unavailable;
    const QPointer<RemoteChatRepository> chat = m_chat;
    const bool revoked = co_await chat->revokeMeetingAccess(channelId);
    co_return revoked ? MeetingLinkRevoke::revoked : MeetingLinkRevoke::refused;
}

} // namespace vesk::meeting
