/*
 * Two process-wide lookups each hold one installed function, and an AvatarSource asks them about
 * its user and keeps the last answers. Their changed signals carry no data: a source asks again,
 * compares the answer with what it holds, and notifies QML only when it differs. Until a function
 * is installed, the lookups answer none.
 */
#include "design/avatar/avatar_lookups.h"

namespace vesk {

AvatarUrlLookup &AvatarUrlLookup::instance()
{
    static AvatarUrlLookup lookup;
    return lookup;
}

void AvatarUrlLookup::install(Function function)
{
    m_function = std::move(function);
    refresh();
}

void AvatarUrlLookup::refresh()
{
    emit changed();
}

std::optional<QUrl> AvatarUrlLookup::urlOf(const QString &userId) const
{
    if (!m_function)
        return std::nullopt;
    return m_function(userId);
}

PresenceLookup &PresenceLookup::instance()
{
    static PresenceLookup lookup;
    return lookup;
}

void PresenceLookup::install(Function function)
{
    m_function = std::move(function);
    refresh();
}

void PresenceLookup::refresh()
{
    emit changed();
}

std::optional<PresenceStatus> PresenceLookup::statusOf(const QString &userId) const
{
    if (!m_function)
        return std::nullopt;
    return m_function(userId);
}

AvatarSource::AvatarSource(QObject *parent) : QObject(parent)
{
    connect(&AvatarUrlLookup::instance(), &AvatarUrlLookup::changed, this, &AvatarSource::updatePhoto);
    connect(&PresenceLookup::instance(), &PresenceLookup::changed, this, &AvatarSource::updateStatus);
}

void AvatarSource::setUserId(const QString &userId)
{
    if (userId == m_userId)
        return;
    // Stored before the two updates run, because both read the id from the member.
    m_userId = userId;
    emit userIdChanged();
    updatePhoto();
    updateStatus();
}

void AvatarSource::updatePhoto()
{
    const QUrl next = m_userId.isEmpty() ? QUrl() : AvatarUrlLookup::instance().urlOf(m_userId).value_or(QUrl());
    if (next == m_photoUrl)
        return;
    m_photoUrl = next;
    emit photoUrlChanged();
}

void AvatarSource::updateStatus()
{
    std::optional<PresenceStatus> status;
    if (!m_userId.isEmpty())
        status = PresenceLookup::instance().statusOf(m_userId);
    // Comparing the optionals keeps none apart from Offline: a step from one to the other still
    // notifies, since hasLiveStatus changes although liveStatus reads Offline both times.
    if (status == m_liveStatus)
        return;
    m_liveStatus = status;
    emit liveStatusChanged();
}

} // namespace vesk
