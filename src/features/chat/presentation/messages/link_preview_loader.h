#pragma once

#include "features/chat/data/link_preview_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {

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

} // namespace vesk
