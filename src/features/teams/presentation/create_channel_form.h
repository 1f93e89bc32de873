#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The create-channel dialog's form: the teams of the moment it opened, the chosen team, name,
// description, type, share box and layout. It only collects: the caller creates the channel.
class CreateChannelForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.createChannelForm")
    // [{id, name}] in the holder's order when the dialog opened.
    Q_PROPERTY(QVariantList teams READ teams CONSTANT)
    Q_PROPERTY(QString teamId READ teamId WRITE setTeamId NOTIFY changed)
    Q_PROPERTY(QString teamName READ teamName NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    // ChannelPrivacy: 0 standard, 1 private, 2 shared (the default).
    Q_PROPERTY(int privacy READ privacy WRITE setPrivacy NOTIFY changed)
    // ChannelLayout: 0 threads (the default), 1 posts.
    Q_PROPERTY(int layout READ layout WRITE setLayout NOTIFY changed)
    Q_PROPERTY(bool share READ share WRITE setShare NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
public:
    CreateChannelForm(QVariantList teams, const QString &teamId, QObject *parent);

    QVariantList teams() const { return m_teams; }
    QString teamId() const { return m_teamId; }
    void setTeamId(const QString &teamId);
    QString teamName() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    int privacy() const { return m_privacy; }
    void setPrivacy(int privacy);
    int layout() const { return m_layout; }
    void setLayout(int layout);
    bool share() const { return m_share; }
    void setShare(bool share);
    bool canCreate() const { return !m_teamId.isEmpty() && !m_name.trimmed().isEmpty(); }
    Q_INVOKABLE void discard() { deleteLater(); }

private:
    QVariantList m_teams;
    QString m_teamId;
    QString m_name;
    QString m_description;
    int m_privacy = 2;
    int m_layout = 0;
    bool m_share = false;

signals:
    void changed();
};

} // namespace vesk
