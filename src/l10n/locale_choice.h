#pragma once

#include "l10n/app_l10n.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// Which localisation the interface speaks: the locale chosen in the settings when there is
// one, else the first of the system's preferred locales that is English or French, else
// French. QML reads it as the singleton `L10n`:
//
//     text: L10n.french ? "Fermer" : "Close"
//     text: L10n.current.systemModPromoted(actor, target)
//
// Both forms re-evaluate the moment the choice changes.
class LocaleChoice : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
    Q_PROPERTY(vesk::AppL10n *current READ current NOTIFY changed)
    Q_PROPERTY(bool french READ isFrench NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
public:
    // No default constructor: QML must take the process's instance through `create`.
    explicit LocaleChoice(const QStringList &systemLocales, QObject *parent = nullptr);

    // The process's choice, following the system's preferred languages at first.
    static LocaleChoice &instance();
    static LocaleChoice *create(QQmlEngine *, QJSEngine *);

    // The language of the interface for a chosen locale (or none) and the system's
    // preferred locale tags, most preferred first.
    static QString resolve(const std::optional<QString> &chosenLocale, const QStringList &systemLocales);

    AppL10n *current() const { return m_current; }
    const AppL10n &l10n() const { return *m_current; }
    bool isFrench() const { return m_current->isFrench(); }
    QString localeName() const { return m_current->localeName(); }

    // A locale tag chosen by the user, or none to follow the system.
    void setChosenLocale(const std::optional<QString> &localeTag);
    void setSystemLocales(const QStringList &systemLocales);

signals:
    void changed();

private:
    void update();

    std::optional<QString> m_chosen;
    QStringList m_systemLocales;
    AppL10n *m_current = nullptr;
};

} // namespace vesk
