#pragma once

#include "core/realtime/vesk_event.h"

#include <QObject>

namespace vesk {

// Catches the service's report that a scheduled message could not be posted; the notifier shows
// one desktop notification per report and clears `pending`.
class ScheduledMessageFailureRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool pending() const { return m_pending; }
    // Cleared by the notifier once shown, without telling anyone.
    void clear() { m_pending = false; }

public slots:
    void surEvenement(const vesk::VeskEvent &event);

signals:
    void changed();

private:
    bool m_pending = false;
};

} // namespace vesk
