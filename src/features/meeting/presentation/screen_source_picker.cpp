/*
 * Loads the screens and windows that can be shared and keeps their tiles and pictures current.
 * Completing the QML component makes the capturer and starts the first load; a finished load
 * stores its list and starts the timer that asks for new pictures. Pictures come back separately
 * through a signal and are kept by source id. Each change ends in show(), which rebuilds both tile
 * models from the stored list and pictures.
 */
#include "screen_source_picker.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/data/loaded_meeting_media.h"
#include "l10n/locale_choice.h"

#include <QGuiApplication>

namespace vesk::meeting {

using namespace Qt::StringLiterals;

namespace {

// One maker shared by all pickers, built on first use and returned by reference so that
// setCapturerMaker can replace it.
ScreenSourcePicker::CapturerMaker &capturerMaker()
{
    static ScreenSourcePicker::CapturerMaker maker = [] { return loadScreenSourceCapturer(); };
    return maker;
}

} // namespace

QHash<int, QByteArray> ScreenSourceTileModel::roleNames() const
{
    return {{SourceIdRole, "sourceId"}, {NameRole, "name"}, {IsScreenRole, "isScreen"}, {PictureRole, "picture"},
        {HasPictureRole, "hasPicture"}};
}

QVariant ScreenSourceTileModel::roleData(const ScreenSourceTile &row, int role) const
{
    switch (role) {
    case SourceIdRole: return row.id;
    case NameRole: return row.name;
    case IsScreenRole: return row.isScreen;
    case PictureRole: return row.picture;
    case HasPictureRole: return !row.picture.isNull();
    default: return {};
    }
}

ScreenSourcePicker::ScreenSourcePicker(QObject *parent) : QObject(parent)
{
    m_refresh.setInterval(std::chrono::seconds(2));
    connect(&m_refresh, &QTimer::timeout, this, [this] { refreshPictures(); });
}

ScreenSourcePicker::~ScreenSourcePicker() = default;

void ScreenSourcePicker::setCapturerMaker(CapturerMaker maker)
{
    // An empty maker restores the default. Pickers already completed keep the capturer they have.
    capturerMaker() = maker ? std::move(maker) : [] { return loadScreenSourceCapturer(); };
}

bool ScreenSourcePicker::desktopListsSources()
{
    const std::unique_ptr<ScreenSourceCapturer> capturer = capturerMaker()();
    return capturer && capturer->listsSources();
}

void ScreenSourcePicker::setRefreshInterval(std::chrono::milliseconds interval)
{
    m_refresh.setInterval(interval);
    // A stopped timer stays stopped after later loads too, because load() starts it only for an
    // interval above 0.
    if (interval.count() <= 0)
        m_refresh.stop();
}

void ScreenSourcePicker::componentComplete()
{
    // Connected before the first load, so pictures announced during that load are not missed.
    m_capturer = capturerMaker()();
    if (m_capturer)
        connect(m_capturer.get(), &ScreenSourceCapturer::thumbnailChanged, this, &ScreenSourcePicker::thumbnailChanged);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                resumed();
        });
    reload();
}

void ScreenSourcePicker::reload()
{
    // Clearing both puts the picker back into its loading state, and show() empties the tiles at
    // once. The raised generation makes a load still waiting drop its answer: load 1 wakes to find
    // 2 and returns.
    m_sources.reset();
    m_failed = false;
    m_refresh.stop();
    show();
    load(++m_generation);
}

void ScreenSourcePicker::resumed()
{
    // A load under way is not doubled.
    if (m_sources || m_failed)
        reload();
}

QCoro::Task<> ScreenSourcePicker::load(quint64 generation)
{
    const LifetimeGuard guard(this);
    std::optional<QList<ScreenSource>> listed;
    // Without a capturer the list stays unset, which counts as a failed load below.
    if (m_capturer)
        listed = co_await loadScreenSources(m_capturer.get());
    // Closed meanwhile, or a newer load started: this answer is no longer wanted.
    if (!guard.alive() || generation != m_generation)
        co_return;
    m_sources = std::move(listed);
    m_failed = !m_sources.has_value();
    if (m_sources && m_refresh.interval() > 0)
        m_refresh.start();
    show();
}

QCoro::Task<> ScreenSourcePicker::refreshPictures()
{
    // A tick that comes while the previous update still runs is skipped, so slow captures do not
    // pile up.
    if (!m_capturer || m_refreshing)
        co_return;
    const LifetimeGuard guard(this);
    m_refreshing = true;
    co_await m_capturer->update();
    if (guard.alive())
        m_refreshing = false;
}

void ScreenSourcePicker::thumbnailChanged(const ScreenSource &source)
{
    // A null thumbnail must not overwrite the last good picture of that source.
    if (source.thumbnail.isNull())
        return;
    m_pictures.insert(source.id, source.thumbnail);
    show();
}

void ScreenSourcePicker::show()
{
    QList<ScreenSourceTile> screens;
    QList<ScreenSourceTile> windows;
    // The display names its monitors for machines ("screen", a connector): a screen reads as
    // the member's word for it and its place. Windows keep their titles.
    const bool french = LocaleChoice::instance().isFrench();
    for (const ScreenSource &source : m_sources.value_or(QList<ScreenSource>())) {
        // Only screens already listed are counted, so screen, window, screen gives "Screen 1", the
        // window's title, "Screen 2".
        const QString name
            = !source.isScreen ? source.name : (french ? u"Écran %1"_s : u"Screen %1"_s).arg(screens.size() + 1);
        const ScreenSourceTile tile{source.id, name, source.isScreen, m_pictures.value(source.id, source.thumbnail)};
        (source.isScreen ? screens : windows) << tile;
    }
    m_screens.apply(screens);
    m_windows.apply(windows);
    emit changed();
}

} // namespace vesk::meeting
