#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// The sections of the settings page, in the order of the phone's list.
namespace settings_section_enum {
Q_NAMESPACE
QML_NAMED_ELEMENT(SettingsSection)
enum class SettingsSection {
    general,
    accounts,
    privacy,
    notifications,
    appearance,
    calls,
    captions,
    devices,
    files,
    appPermissions,
    about
};
Q_ENUM_NS(SettingsSection)
} // namespace settings_section_enum
using settings_section_enum::SettingsSection;

// The section named exactly so ("notifications", "appPermissions"), or none.
std::optional<SettingsSection> settingsSectionFromName(const QString &name);
QString settingsSectionName(SettingsSection section);
QString settingsSectionLabel(bool french, SettingsSection section);

// What the settings page asks of its sections, for QML (sections as numbers, none as -1).
class SettingsSections : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SettingsSections(QObject *parent) : QObject(parent) { }
    static SettingsSections *create(QQmlEngine *, QJSEngine *);

    // The section of the route's "section" value; -1 for none or an unknown name.
    Q_INVOKABLE static int fromName(const QString &name);
    Q_INVOKABLE static QString name(int section);
    Q_INVOKABLE static QString label(bool french, int section);
    // One glyph per section, the same in the navigation and the phone list.
    Q_INVOKABLE static int icon(int section);
    // The navigation's scrolling entries, before and after its divider; `about` sits alone below.
    // A variant list: the compiled bindings of Qt 6.4 hand a QList<int> to a Repeater as no rows.
    Q_INVOKABLE static QVariantList navigationFirst();
    Q_INVOKABLE static QVariantList navigationSecond();
    // The section `delta` places after `section` in the declared order, kept within it (the
    // arrows of the navigation and of the phone's list).
    Q_INVOKABLE static int step(int section, int delta);
    // The name of the catalogue entry (`id`, `name`) whose identifier is `appId`; "" for none.
    Q_INVOKABLE static QString appName(const QVariantList &catalogue, const QString &appId);
    // Every section in declared order (the phone's list of sections), a variant list as above.
    Q_INVOKABLE static QVariantList all();
};

} // namespace vesk
