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
    Q_INVOKABLE QString systemMemberMuted(const QString &actor, const QString &target) const;
    Q_INVOKABLE QString systemMemberUnmuted(const QString &actor, const QString &target) const;
    Q_INVOKABLE QString systemMemberBanned(const QString &actor, const QString &target) const;
    Q_INVOKABLE QString systemMemberUnbanned(const QString &actor, const QString &target) const;
    Q_INVOKABLE QString systemModPromoted(const QString &actor, const QString &target) const;
    Q_INVOKABLE QString systemModDemoted(const QString &actor, const QString &target) const;

    // The form of `forms` ({"one": "# message", "other": "# messages"}) that the language's
    // plural rules choose for `count`, with "#" replaced by the count; "other" when the
    // language's own category is missing.
    Q_INVOKABLE QString plural(qint64 count, const QVariantMap &forms) const;

    // `moment` in local time, by a date-format skeleton ("jm", "yMMMd", "EEEE") in this language.
    Q_INVOKABLE QString formatDate(const QDateTime &moment, const QString &skeleton) const;

protected:
    // A notice reads: actor, `between`, target, `after`.
    struct Notice {
        const char *between;
        const char *after;
    };
    struct Notices {
        Notice muted, unmuted, banned, unbanned, promoted, demoted;
    };

    using QObject::QObject;
    virtual const Notices &notices() const = 0;

private:
    static QString compose(const Notice &notice, const QString &actor, const QString &target);
};

class AppL10nEn final : public AppL10n {
    Q_OBJECT
public:
    using AppL10n::AppL10n;
    QString localeName() const override { return QStringLiteral("en"); }

protected:
    const Notices &notices() const override;
};

class AppL10nFr final : public AppL10n {
    Q_OBJECT
public:
    using AppL10n::AppL10n;
    QString localeName() const override { return QStringLiteral("fr"); }

protected:
    const Notices &notices() const override;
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
