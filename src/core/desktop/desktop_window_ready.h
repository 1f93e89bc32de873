#pragma once

#include <QObject>

namespace vesk {

// The process-wide "desktop window ready" flag: false when the process starts, set once the
// main (or call) window has been prepared, never reset. Every operation that drives the native
// window does nothing while it is false.
class DesktopWindowReady : public QObject {
    Q_OBJECT

public:
    static DesktopWindowReady &instance();

    [[nodiscard]] bool isReady() const { return m_ready; }
    // Sets the flag; later calls do nothing.
    void markReady();

signals:
    void becameReady();

private:
    DesktopWindowReady() = default;
    bool m_ready = false;
};

inline bool desktopWindowReady()
{
    return DesktopWindowReady::instance().isReady();
}

} // namespace vesk
