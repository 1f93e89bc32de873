#pragma once

#include "features/teams/data/channel_admin_repository.h"
#include "features/teams/presentation/dialog_row_model.h"
#include "features/teams/presentation/teams_dialog_services.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// The advanced panel of the channel settings: the member's own notifications and, for a
// manager, access, password, listing, consent, waiting room, default permissions, mentions,
// invitation links and the clearing of the history. It lives as long as its panel; an answer
// that comes after the panel went changes nothing. A failed change is only told (`failed`):
// the host shows the notice.
class ChannelAdvancedSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ChannelSettingsSession.advanced")
    Q_PROPERTY(bool admin READ admin CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool accessKnown READ accessKnown NOTIFY changed)
    Q_PROPERTY(QString notificationMode READ notificationMode NOTIFY changed)
    Q_PROPERTY(bool callNotifications READ callNotifications NOTIFY changed)
    Q_PROPERTY(bool canToggleVisibility READ canToggleVisibility NOTIFY changed)
    Q_PROPERTY(bool isPublic READ isPublic NOTIFY changed)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY changed)
    // What is shown: the value set in this panel when there is one, else the loaded one.
    Q_PROPERTY(int listable READ listable NOTIFY changed)
    Q_PROPERTY(int recordingConsent READ recordingConsent NOTIFY changed)
    Q_PROPERTY(bool lobby READ lobby NOTIFY changed)
    Q_PROPERTY(int defaultPermissions READ defaultPermissions NOTIFY changed)
    Q_PROPERTY(bool mentionsModeratorsOnly READ mentionsModeratorsOnly NOTIFY changed)
    Q_PROPERTY(bool invitesKnown READ invitesKnown NOTIFY changed)
    // Rows {key, inviteId, usesCount}.
    Q_PROPERTY(vesk::DialogRowModel *invites READ inviteModel CONSTANT)
    // The address of the link made last in this panel; "" for none.
    Q_PROPERTY(QString lastLinkUrl READ lastLinkUrl NOTIFY changed)
    // Messages the last clearing removed; -1 before any.
    Q_PROPERTY(int clearedCount READ clearedCount NOTIFY changed)
public:
    ChannelAdvancedSession(TeamsDialogServices services, QString channelId, bool admin, QObject *parent);

    bool admin() const { return m_admin; }
    bool loading() const { return m_loading; }
    bool accessKnown() const { return m_access.has_value(); }
    QString notificationMode() const { return m_access ? m_access->notificationMode : QString(); }
    bool callNotifications() const { return m_access && m_access->notificationCalls; }
    bool canToggleVisibility() const { return m_access && m_access->canToggleVisibility(); }
    bool isPublic() const { return m_access && m_access->isPublic(); }
    bool hasPassword() const { return m_access && m_access->hasPassword; }
    int listable() const;
    int recordingConsent() const;
    bool lobby() const;
    int defaultPermissions() const { return m_access ? m_access->defaultPermissions : 0; }
    bool mentionsModeratorsOnly() const { return m_access && m_access->mentionPermissions == 1; }
    bool invitesKnown() const { return m_invitesKnown; }
    DialogRowModel *inviteModel() { return &m_inviteModel; }
    QString lastLinkUrl() const;
    int clearedCount() const { return m_clearedCount; }

    // The mask sent when one permission is switched: bit 0 set with any other, nothing above
    // the eighth bit, 0 when no permission is left.
    static int maskWith(int loaded, int bit, bool on);

    Q_INVOKABLE void setNotificationLevel(const QString &level);
    Q_INVOKABLE void setCallNotifications(bool on);
    Q_INVOKABLE void setPublic(bool isPublic);
    Q_INVOKABLE void removePassword();
    // An empty password sends nothing; one of spaces is sent as typed.
    Q_INVOKABLE void setPassword(const QString &password);
    Q_INVOKABLE void setListable(int level);
    Q_INVOKABLE void setRecordingConsent(int level);
    Q_INVOKABLE void setLobby(bool on);
    Q_INVOKABLE void setPermission(int bit, bool on);
    Q_INVOKABLE void setMentionsModeratorsOnly(bool on);
    Q_INVOKABLE void createInvite();
    Q_INVOKABLE void revokeInvite(const QString &inviteId);
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void copyText(const QString &text) const;

signals:
    void changed();
    // A change failed: a ChannelSettingsSession::Notice.
    void failed(int notice);

private:
    QCoro::Task<> reloadNow();
    // Sends a change; on success runs `accepted`, then reloads.
    QCoro::Task<> gesture(ChannelChange change, std::function<void()> accepted = {});
    QCoro::Task<> createInviteNow();
    QCoro::Task<> clearHistoryNow();

    TeamsDialogServices m_services;
    QString m_channelId;
    bool m_admin;
    bool m_loading = true;
    std::optional<ChannelAccess> m_access;
    bool m_invitesKnown = false;
    std::optional<ChannelInviteLink> m_lastLink;
    std::optional<int> m_listableOverride;
    std::optional<int> m_consentOverride;
    std::optional<bool> m_lobbyOverride;
    int m_clearedCount = -1;
    DialogRowModel m_inviteModel;
};

} // namespace vesk
