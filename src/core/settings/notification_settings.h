#pragma once

#include "core/settings/settings_enums.h"
#include "core/settings/settings_store.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The user's notification settings, in memory for the life of the process.
struct NotificationSettings {
    Q_GADGET
    QML_VALUE_TYPE(notificationSettings)
    Q_PROPERTY(bool missedCalls MEMBER missedCalls)
    Q_PROPERTY(vesk::settings_enum::NotificationFrequency frequency MEMBER frequency)
    Q_PROPERTY(vesk::settings_enum::NotificationAlert mentionsAlert MEMBER mentionsAlert)
    Q_PROPERTY(vesk::settings_enum::NotificationAlert repliesAlert MEMBER repliesAlert)
    Q_PROPERTY(vesk::settings_enum::NotificationAlert reactionsAlert MEMBER reactionsAlert)
    Q_PROPERTY(vesk::settings_enum::NotificationAlert channelPostsAlert MEMBER channelPostsAlert)
    Q_PROPERTY(bool includeChannelReplies MEMBER includeChannelReplies)
    Q_PROPERTY(bool meetingStart MEMBER meetingStart)
    Q_PROPERTY(vesk::settings_enum::MeetingChatAlert meetingChat MEMBER meetingChat)
    // Channel posts are not switched off (their "Include replies" can change).
    Q_PROPERTY(bool channelPostsOn READ channelPostsOn)
public:
    bool missedCalls = true;
    // Desktop notifications of new messages are raised only while this is `immediate`.
    NotificationFrequency frequency = NotificationFrequency::immediate;
    NotificationAlert mentionsAlert = NotificationAlert::activityAndBanner;
    NotificationAlert repliesAlert = NotificationAlert::activityAndBanner;
    NotificationAlert reactionsAlert = NotificationAlert::activityOnly;
    NotificationAlert channelPostsAlert = NotificationAlert::activityOnly;
    bool includeChannelReplies = false;
    bool meetingStart = true;
    MeetingChatAlert meetingChat = MeetingChatAlert::unmuted;
    // The alert chosen for one kind of one app's notifications, by `appAlertKey`; a missing key
    // means the user never chose.
    QHash<QString, NotificationAlert> appAlerts;

    // "contacts/taskAssigned": the app identifier, "/", the kind's name.
    static QString appAlertKey(const QString &appId, AppNotificationKind kind);

    // A copy with a new map: every entry of this one, and this app's kind set to `alert`.
    [[nodiscard]] NotificationSettings withAppAlert(
        const QString &appId, AppNotificationKind kind, NotificationAlert alert) const;
    // The alert shown for an app's kind: the chosen one, else `activityOnly`.
    [[nodiscard]] NotificationAlert appAlert(const QString &appId, AppNotificationKind kind) const;
    // As `AppSettings::withField`, for the nine plain fields.
    [[nodiscard]] NotificationSettings withField(const QString &field, const QVariant &value) const;

    // For QML: `appAlert` by numbers.
    Q_INVOKABLE int alertOf(const QString &appId, int kind) const
    {
        return int(appAlert(appId, AppNotificationKind(kind)));
    }
    bool channelPostsOn() const { return channelPostsAlert != NotificationAlert::off; }

    // The maps compare by their entries, whatever order they were made in.
    friend bool operator==(const NotificationSettings &, const NotificationSettings &) = default;
};

using NotificationSettingsStore = SettingsStore<NotificationSettings>;

} // namespace vesk
