/*
 * Reads, creates and revokes one channel's webhooks as coroutines that wait on the repository.
 * After each wait, work goes on only if the session still exists and close has not run. A
 * successful creation or revocation reads the whole list again instead of patching rows, so the
 * model is filled in reloadNow alone. The flags, the address and the new secret share the one
 * changed signal.
 */
#include "features/teams/presentation/webhooks_session.h"

#include "core/state/lifetime_guard.h"
#include "features/teams/data/channel_admin_repository.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vesk {

WebhooksSession::WebhooksSession(TeamsDialogServices services, QString channelId, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_channelId(std::move(channelId)),
      m_webhookModel({"key", "webhookId", "targetUrl", "active"}, this)
{
}

void WebhooksSession::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    emit changed();
}

void WebhooksSession::reload()
{
    reloadNow();
}

QCoro::Task<> WebhooksSession::reloadNow()
{
    RemoteWebhookRepository *repository = m_services.webhooks;
    if (!repository)
        co_return;
    const LifetimeGuard guard(this);
    m_loading = true;
    m_failed = false;
    emit changed();
    const std::optional<QList<ChannelWebhook>> webhooks = co_await repository->fetch(m_channelId);
    // The order matters: m_closed is a member, so it may be read only once the guard has shown
    // that this object still exists.
    if (!guard.alive() || m_closed)
        co_return;
    m_loading = false;
    m_failed = !webhooks.has_value();
    QList<QVariantMap> rows;
    // A failed fetch counts as an empty list here, so rows from an earlier load go away; m_failed
    // tells that case from a channel without webhooks.
    for (const ChannelWebhook &webhook : webhooks.value_or(QList<ChannelWebhook>()))
        rows.append(QVariantMap{{QStringLiteral("key"), webhook.id}, {QStringLiteral("webhookId"), webhook.id},
            {QStringLiteral("targetUrl"), webhook.targetUrl}, {QStringLiteral("active"), webhook.active}});
    m_webhookModel.update(rows);
    emit changed();
}

void WebhooksSession::create()
{
    const QString address = m_address.trimmed();
    // m_creating is set before createNow first waits, so a second click during the request stops
    // here.
    if (address.isEmpty() || m_creating || !m_services.webhooks)
        return;
    createNow(address);
}

// The address is taken by value because create's local is gone once this coroutine suspends.
QCoro::Task<> WebhooksSession::createNow(QString address)
{
    RemoteWebhookRepository *repository = m_services.webhooks;
    const LifetimeGuard guard(this);
    m_creating = true;
    m_createFailed = false;
    emit changed();
    const std::optional<ChannelWebhook> created = co_await repository->creer(m_channelId, address);
    if (!guard.alive() || m_closed)
        co_return;
    m_creating = false;
    if (!created) {
        // The list that loaded stays; the failure shows above it, and the address stays typed.
        m_createFailed = true;
        emit changed();
        co_return;
    }
    m_address.clear();
    // A creation without a secret removes the box of an earlier one.
    m_newSecret = created->secret.value_or(QString());
    // Emitted before the reload, so the secret and the emptied field show without waiting for the
    // list.
    emit changed();
    co_await reloadNow();
}

void WebhooksSession::revoke(const QString &webhookId)
{
    if (m_services.webhooks)
        revokeNow(webhookId);
}

QCoro::Task<> WebhooksSession::revokeNow(QString webhookId)
{
    const LifetimeGuard guard(this);
    const bool revoked = co_await m_services.webhooks->revoquer(m_channelId, webhookId);
    if (guard.alive() && !m_closed && revoked)
        co_await reloadNow();
}

void WebhooksSession::close()
{
    // Nothing sets this back to false, so a creation answered later cannot fill m_newSecret again.
    m_closed = true;
    m_newSecret.clear();
    emit changed();
}

void WebhooksSession::copySecret() const
{
    // With no secret to copy, the clipboard keeps what it holds.
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard && !m_newSecret.isEmpty())
        clipboard->setText(m_newSecret);
}

} // namespace vesk
