#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace vesk {

class ApiClient;

// What the service read of a linked page.
struct LinkPreview {
    Q_GADGET
    QML_VALUE_TYPE(linkPreview)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(bool resolved MEMBER resolved)
    Q_PROPERTY(QString title READ titleText)
    Q_PROPERTY(QString description READ descriptionText)
    Q_PROPERTY(QString imageUrl READ imageText)
    Q_PROPERTY(QString siteName READ siteNameText)
    Q_PROPERTY(bool hasContent READ hasContent)
public:
    QString url;
    bool resolved = false;
    std::optional<QString> title;
    std::optional<QString> description;
    // Only an http or https address: the card loads it, and nothing else may be loaded.
    std::optional<QString> imageUrl;
    std::optional<QString> siteName;

    static LinkPreview fromJson(const QJsonObject &json);
    // Resolved, with a title, a description or a picture (the site's name alone is not enough).
    bool hasContent() const;

    QString titleText() const { return title.value_or(QString()); }
    QString descriptionText() const { return description.value_or(QString()); }
    QString imageText() const { return imageUrl.value_or(QString()); }
    QString siteNameText() const { return siteName.value_or(QString()); }

    friend bool operator==(const LinkPreview &, const LinkPreview &) = default;
};

// A link as message text shows it: "http://", "https://" or "www." (any case), then anything up to
// white space, "<", ">" or a double quote, not ending on punctuation or a closing bracket.
const QRegularExpression &messageLinkPattern();

// The first link of a text by that pattern, code included; "www." links get "https://" in front.
// Absent when the text holds none.
std::optional<QString> firstLinkIn(const QString &text);

// Previews of links by address, read by the service ("unfurl"), kept for the life of the process;
// asks made while a read of the same address runs share it. Never fails: no preview instead.
class RemoteLinkPreviewRepository : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
public:
    explicit RemoteLinkPreviewRepository(ApiClient &client, QObject *parent = nullptr);
    ~RemoteLinkPreviewRepository() override;

    QCoro::Task<std::optional<LinkPreview>> fetch(QString url);

    // The process's repository: the one made last and still alive (the container makes one per
    // process). What screens use when nothing hands them another.
    static RemoteLinkPreviewRepository *current();

    // For message bubbles: the link to preview, the preview once known (null before), and a read
    // that ends with `previewReady` when a preview came back.
    Q_INVOKABLE QString linkIn(const QString &text) const { return firstLinkIn(text).value_or(QString()); }
    Q_INVOKABLE QVariant cached(const QString &url) const;
    Q_INVOKABLE void request(const QString &url);

signals:
    void previewReady(const QString &url);

private:
    struct Pending;
    QCoro::Task<std::optional<LinkPreview>> charger(QString url);
    QCoro::Task<> requestAndTell(QString url);

    ApiClient &m_client;
    QHash<QString, LinkPreview> m_cache;
    QHash<QString, std::shared_ptr<Pending>> m_inFlight;
};

} // namespace vesk
