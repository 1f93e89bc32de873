#pragma once

#include "core/models/people.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace vesk {

// How avatars find a person's photo without being handed it. The root installs its function
// once, and calls `refresh` whenever the function's answers may have changed (people learned);
// without one no avatar shows a photo.
class AvatarUrlLookup : public QObject {
    Q_OBJECT
public:
    using Function = std::function<std::optional<QUrl>(const QString &userId)>;

    using QObject::QObject;
    static AvatarUrlLookup &instance();

    // Replaces the function (none: no photos anywhere) and tells every avatar.
    void install(Function function);
    // Tells every avatar to ask again.
    void refresh();
    // The photo address of a user, or none.
    std::optional<QUrl> urlOf(const QString &userId) const;

signals:
    void changed();

private:
    Function m_function;
};

// How avatars find a person's live presence: the root installs the presence registry's query
// and calls `refresh` whenever the registry's answers change.
class PresenceLookup : public QObject {
    Q_OBJECT
public:
    using Function = std::function<std::optional<PresenceStatus>(const QString &userId)>;

    using QObject::QObject;
    static PresenceLookup &instance();

    void install(Function function);
    void refresh();
    // The last known status of a user, or none.
    std::optional<PresenceStatus> statusOf(const QString &userId) const;

signals:
    void changed();

private:
    Function m_function;
};

// What the lookups say about one user, kept current for the avatar that shows it:
//
//     AvatarSource { id: source; userId: root.userId }
//     AvatarDisc { photoUrl: source.photoUrl }
class AvatarSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QUrl photoUrl READ photoUrl NOTIFY photoUrlChanged)
    // The live presence; read only while `hasLiveStatus`.
    Q_PROPERTY(bool hasLiveStatus READ hasLiveStatus NOTIFY liveStatusChanged)
    Q_PROPERTY(vesk::records::PresenceStatus liveStatus READ liveStatus NOTIFY liveStatusChanged)
public:
    explicit AvatarSource(QObject *parent = nullptr);

    QString userId() const { return m_userId; }
    void setUserId(const QString &userId);
    QUrl photoUrl() const { return m_photoUrl; }
    bool hasLiveStatus() const { return m_liveStatus.has_value(); }
    PresenceStatus liveStatus() const { return m_liveStatus.value_or(PresenceStatus::Offline); }

signals:
    void userIdChanged();
    void photoUrlChanged();
    void liveStatusChanged();

private:
    void updatePhoto();
    void updateStatus();

    QString m_userId;
    QUrl m_photoUrl;
    std::optional<PresenceStatus> m_liveStatus;
};

} // namespace vesk
