#pragma once

#include "core/state/keyed_list_model.h"
#include "features/meeting/data/screen_sources.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace vesk::meeting {

// One tile of the picker: a source with the picture it shows.
struct ScreenSourceTile {
    QString id;
    QString name;
    bool isScreen = false;
    QImage picture;
    friend bool operator==(const ScreenSourceTile &, const ScreenSourceTile &) = default;
};

class ScreenSourceTileModel : public KeyedListModel<ScreenSourceTile> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ScreenSourcePicker")
public:
    enum Role { SourceIdRole = Qt::UserRole + 1, NameRole, IsScreenRole, PictureRole, HasPictureRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const ScreenSourceTile &row) const override { return row.id; }
    QVariant roleData(const ScreenSourceTile &row, int role) const override;
};

// What the screen source picker shows while it is open: the sources of the latest load split
// into screens and windows, with the newest picture of each. A load started later replaces
// one still running, whose answer is dropped; coming back to the foreground loads again once
// a list is shown or the last load failed. Pictures stay in memory only.
class ScreenSourcePicker : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(vesk::meeting::ScreenSourceTileModel *screens READ screens CONSTANT)
    Q_PROPERTY(vesk::meeting::ScreenSourceTileModel *windows READ windows CONSTANT)
public:
    using CapturerMaker = std::function<std::unique_ptr<ScreenSourceCapturer>()>;

    explicit ScreenSourcePicker(QObject *parent = nullptr);
    ~ScreenSourcePicker() override;

    // Where pickers get their capturer (the media module's unless replaced, as tests do).
    static void setCapturerMaker(CapturerMaker maker);
    // Whether this desktop lets us list its sources; elsewhere the share goes straight to the
    // system's own picker.
    Q_INVOKABLE static bool desktopListsSources();

    bool loading() const { return !m_failed && !m_sources.has_value(); }
    bool failed() const { return m_failed; }
    bool empty() const { return !m_failed && m_sources && m_sources->isEmpty(); }
    ScreenSourceTileModel *screens() { return &m_screens; }
    ScreenSourceTileModel *windows() { return &m_windows; }
    // How often the pictures are taken again while a list is shown (tests shorten or stop it).
    void setRefreshInterval(std::chrono::milliseconds interval);

    // Forgets the list and loads it again.
    Q_INVOKABLE void reload();
    // The application came back to the foreground.
    Q_INVOKABLE void resumed();

    void classBegin() override { }
    void componentComplete() override;

signals:
    void changed();

private:
    QCoro::Task<> load(quint64 generation);
    QCoro::Task<> refreshPictures();
    void thumbnailChanged(const ScreenSource &source);
    void show();

    std::unique_ptr<ScreenSourceCapturer> m_capturer;
    std::optional<QList<ScreenSource>> m_sources;
    bool m_failed = false;
    // The number of the latest load; only its answer is shown.
    quint64 m_generation = 0;
    bool m_refreshing = false;
    QHash<QString, QImage> m_pictures;
    ScreenSourceTileModel m_screens;
    ScreenSourceTileModel m_windows;
    QTimer m_refresh;
};

} // namespace vesk::meeting
