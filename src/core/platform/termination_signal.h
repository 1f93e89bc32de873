#pragma once

#include <QObject>

class QSocketNotifier;

namespace vesk {

// SIGTERM as a Qt signal on the thread that made this object. The handler only writes one byte
// to a socket pair (all that is safe there); the event loop reads it and emits `received`, so
// the process can end in order. One per process; the default disposition comes back with its
// destruction.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace vesk
