#pragma once

#include <QPointer>
#include <QString>

namespace vesk {

class DirectoryCache;
class RemoteChannelSettingsRepository;
class RemoteChatRepository;
class RemoteWebhookRepository;

// What the teams dialogs reach of the container: the channel and webhook clients (they live as
// long as the process), the chat repository for a channel's members and the member's role, the
// directory, and the web address invitation links are built on. All empty without a container.
struct TeamsDialogServices {
    RemoteChannelSettingsRepository *channelSettings = nullptr;
    RemoteWebhookRepository *webhooks = nullptr;
    QPointer<RemoteChatRepository> chat;
    QPointer<DirectoryCache> directory;
    QString webBaseUrl; // without a trailing slash
    QString myUserId; // the signed-in member's, from the session's token

    bool present() const { return channelSettings != nullptr; }
};

} // namespace vesk
