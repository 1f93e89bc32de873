#pragma once

#include "features/chat/data/link_preview_repository.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// Hands a web address to the system. The one seam between the chat screens and the desktop's
// browser, so tests can watch what would have been opened.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // True when the system took the address; may throw.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The desktop's handler for web addresses (QDesktopServices, xdg-open on Linux).
class SystemLinkOpener final : public LinkOpener {
public:
    bool openUrl(const QUrl &url) override;
};

// The opener links go through: the system's unless a test installed its own. Installing null
// puts the system's back. Returns what was installed before.
LinkOpener &currentLinkOpener();
LinkOpener *installLinkOpener(LinkOpener *opener);

// `blocked`: not a web address, never handed to the system.
enum class LinkOpenResult { opened, failed, blocked };

// The one gate to the browser: only http and https addresses (scheme in any case) reach the
// opener; an address without a scheme ("www."), a mail address, a file and every other scheme
// are refused.
class MessageLinkLauncher {
public:
    explicit MessageLinkLauncher(LinkOpener *opener = nullptr) : m_opener(opener) { }
    LinkOpenResult open(const QString &text) const;

private:
    LinkOpener *m_opener;
};

// The preview a link card shows: asks the preview repository (the process's unless one is set)
// for `url` and publishes the answer only while `url` is still the one asked for, and only when
// it has something to show.
class LinkPreviewLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        vesk::RemoteLinkPreviewRepository *repository READ repository WRITE setRepository NOTIFY repositoryChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(vesk::LinkPreview preview READ preview NOTIFY previewChanged)
    // The site's name, else the host of the preview's address; empty when neither.
    Q_PROPERTY(QString siteLine READ siteLine NOTIFY previewChanged)
    // The title, else the address: what assistive technology reads for the card.
    Q_PROPERTY(QString label READ label NOTIFY previewChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit LinkPreviewLoader(QObject *parent = nullptr);

    RemoteLinkPreviewRepository *repository() const
    {
        return m_repository ? m_repository.data() : RemoteLinkPreviewRepository::current();
    }
    void setRepository(RemoteLinkPreviewRepository *repository);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    bool hasPreview() const { return m_preview.has_value(); }
    LinkPreview preview() const { return m_preview.value_or(LinkPreview()); }
    QString siteLine() const;
    QString label() const;
    bool loading() const { return m_loading > 0; }

    // Opens the preview's address in the browser; nothing is copied when that fails.
    Q_INVOKABLE void open() const;

signals:
    void repositoryChanged();
    void urlChanged();
    void previewChanged();
    void loadingChanged();

private:
    void reload();
    QCoro::Task<> load(QString url);
    void setLoading(int delta);

    QPointer<RemoteLinkPreviewRepository> m_repository;
    QString m_url;
    std::optional<LinkPreview> m_preview;
    int m_loading = 0;
};

// A preview's picture: fetched at the size shown through the avatar image cache (http(s) only,
// bounded), covering its box with rounded corners. Nothing is painted until it has loaded, and
// `failed` tells that it never will.
class LinkPreviewPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
public:
    explicit LinkPreviewPicture(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool loaded() const { return !m_picture.isNull(); }
    bool failed() const { return m_failed; }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void radiusChanged();
    void statusChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void load();
    void show(const QImage &picture);

    QUrl m_source;
    qreal m_radius = 6;
    QImage m_picture;
    bool m_failed = false;
    QMetaObject::Connection m_fetch;
};

} // namespace vesk
