#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The localisation of the interface: English or French. Screens hold their texts as
// English and French pairs and show the French one when `french` is true; the few texts
// with parameters are operations of the localisation itself.
class AppL10n : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The active localisation comes from L10n.current")
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(bool french READ isFrench CONSTANT)
public:
    virtual QString localeName() const = 0;
    bool isFrench() const;

    // System notices of moderation in a conversation; actor and target are display names.
    Q_INVOKABLE virtual QString systemMemberMuted(const QString &actor, const QString &target) const = 0;
    Q_INVOKABLE virtual QString systemMemberUnmuted(const QString &actor, const QString &target) const = 0;
    Q_INVOKABLE virtual QString systemMemberBanned(const QString &actor, const QString &target) const = 0;
    Q_INVOKABLE virtual QString systemMemberUnbanned(const QString &actor, const QString &target) const = 0;
    Q_INVOKABLE virtual QString systemModPromoted(const QString &actor, const QString &target) const = 0;
    Q_INVOKABLE virtual QString systemModDemoted(const QString &actor, const QString &target) const = 0;

    // The form of `forms` ({"one": "# message", "other": "# messages"}) that the language's
    // plural rules choose for `count`, with "#" replaced by the count; "other" when the
    // language's own category is missing.
    Q_INVOKABLE QString plural(qint64 count, const QVariantMap &forms) const;

    // `moment` in local time, by a date-format skeleton ("jm", "yMMMd", "EEEE") in this language.
    Q_INVOKABLE QString formatDate(const QDateTime &moment, const QString &skeleton) const;

protected:
    using QObject::QObject;
};

class AppL10nEn final : public AppL10n {
    Q_OBJECT
public:
    using AppL10n::AppL10n;
    QString localeName() const override { return QStringLiteral("en"); }
    QString systemMemberMuted(const QString &actor, const QString &target) const override;
    QString systemMemberUnmuted(const QString &actor, const QString &target) const override;
    QString systemMemberBanned(const QString &actor, const QString &target) const override;
    QString systemMemberUnbanned(const QString &actor, const QString &target) const override;
    QString systemModPromoted(const QString &actor, const QString &target) const override;
    QString systemModDemoted(const QString &actor, const QString &target) const override;
};

class AppL10nFr final : public AppL10n {
    Q_OBJECT
public:
    using AppL10n::AppL10n;
    QString localeName() const override { return QStringLiteral("fr"); }
    QString systemMemberMuted(const QString &actor, const QString &target) const override;
    QString systemMemberUnmuted(const QString &actor, const QString &target) const override;
    QString systemMemberBanned(const QString &actor, const QString &target) const override;
    QString systemMemberUnbanned(const QString &actor, const QString &target) const override;
    QString systemModPromoted(const QString &actor, const QString &target) const override;
    QString systemModDemoted(const QString &actor, const QString &target) const override;
};

// The process-wide localisation of a supported locale tag ("en", "fr-CA"). Throws
// std::invalid_argument naming the tag when its language is neither English nor French.
AppL10n &lookupAppL10n(const QString &localeTag);

// How the locale machinery loads localisations.
struct AppL10nDelegate {
    // English or French, whatever the region or script.
    static bool isSupported(const QString &localeTag);
    // Available at once; only for supported tags.
    static AppL10n &load(const QString &localeTag) { return lookupAppL10n(localeTag); }
    static bool shouldReload() { return false; }
};

} // namespace vesk
