#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

class MeetingCubit;

// The streams the stage draws, by person: the member's own camera and screen from the holder's
// local values, everyone else's from its received feeds. `generation` changes whenever any of
// them may have changed (a feed, the local media or its revision, the member's sharing), so
// bindings that read it ask again:
//
//     stream: { lookup.generation; return lookup.streamFor(userId) }
class MeetingStreamLookup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)
public:
    explicit MeetingStreamLookup(QObject *parent = nullptr);

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);
    int generation() const { return m_generation; }

    // Null when the person has none.
    Q_INVOKABLE QObject *streamFor(const QString &userId) const;
    Q_INVOKABLE QObject *screenStreamFor(const QString &userId) const;
    // The member's own camera is drawn mirrored, except while they share.
    Q_INVOKABLE bool mirrorFor(const QString &userId) const;
    // Changes when the member's media is published again into the same stream objects.
    Q_INVOKABLE int revisionFor(const QString &userId) const;

signals:
    void cubitChanged();
    void generationChanged();

private:
    bool isMe(const QString &userId) const;
    void bump();

    QPointer<MeetingCubit> m_cubit;
    QList<QMetaObject::Connection> m_connections;
    int m_generation = 0;
    bool m_sharing = false;
};

} // namespace vesk::meeting
