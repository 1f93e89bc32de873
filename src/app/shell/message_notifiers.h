#pragma once

#include <QObject>
#include <functional>

namespace vesk {

class IncomingMessageRegistry;
class ScheduledMessageFailureRegistry;

// Shows the incoming-message registry's picks as desktop notifications.
class IncomingMessageNotifier : public QObject {
    Q_OBJECT
public:
    IncomingMessageNotifier(IncomingMessageRegistry *registry, std::function<bool()> french, QObject *parent = nullptr);

private:
    void surMessage();

    IncomingMessageRegistry *m_registry;
    std::function<bool()> m_french;
};

// Tells the user, once per report, that a scheduled message could not be posted.
class ScheduledMessageFailureNotifier : public QObject {
    Q_OBJECT
public:
    ScheduledMessageFailureNotifier(
        ScheduledMessageFailureRegistry *registry, std::function<bool()> french, QObject *parent = nullptr);

private:
    void surEchec();

    ScheduledMessageFailureRegistry *m_registry;
    std::function<bool()> m_french;
};

} // namespace vesk
