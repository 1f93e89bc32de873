#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ActivityRepository;

// The numbers on the navigation badges: the chat badge, read from the chat store at each call,
// and the activity badge, kept here.
class BadgeCounts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the container")
    Q_PROPERTY(int activityUnread READ activityUnread NOTIFY changed)
    Q_PROPERTY(int chat READ chat NOTIFY changed)
public:
    explicit BadgeCounts(ActivityRepository *activity, QObject *parent = nullptr);

    // The instance of readers that find no container.
    static BadgeCounts &fallback();

    int chat() const;
    int activityUnread() const { return m_activityUnread; }
    void setActivityUnread(int count);
    // Asks the service for the activity unread count; errors leave it as it is.
    void refreshActivity();
    // Tells readers that the chat count may have changed (the chat store has no signal).
    void chatChanged() { emit changed(); }
    void reset();

signals:
    void changed();

private:
    ActivityRepository *m_activity;
    int m_activityUnread = 0;
};

} // namespace vesk
