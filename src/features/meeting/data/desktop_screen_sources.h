#pragma once

#include "screen_sources.h"

#include <QHash>

namespace vesk::meeting {

// The capturer of this desktop over the engine: on X11 its monitors and windows, read on a
// thread of their own; elsewhere it lists nothing (the system's picker chooses).
class DesktopScreenSources final : public ScreenSourceCapturer {
    Q_OBJECT
public:
    // `display`: an X11 display name for tests; empty: the process's.
    explicit DesktopScreenSources(QString display = QString(), QObject *parent = nullptr);

    bool listsSources() const override;
    QCoro::Task<std::optional<QList<ScreenSource>>> sources(QSize thumbnailSize) override;
    QCoro::Task<bool> update() override;

private:
    QString m_display;
    QSize m_thumbnailSize{640, 360};
    // The pictures last given, by source id.
    QHash<QString, QImage> m_pictures;
};

} // namespace vesk::meeting
