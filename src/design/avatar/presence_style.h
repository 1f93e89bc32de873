#pragma once

#include "core/models/people.h"
#include "design/theme/fluent_colors.h"
#include "l10n/app_l10n.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// The glyph of a presence status in the icon font, by code point and face.
struct PresenceGlyph {
    char16_t codePoint;
    bool filled;
};

PresenceGlyph presenceGlyph(PresenceStatus status);
QColor presenceColor(const FluentColors &colors, PresenceStatus status);
// "Available" ... "Out of office", in French when the localisation is the French one.
QString presenceLabel(const AppL10n &l10n, PresenceStatus status);

// The same for QML. Each call takes the palette or localisation it depends on, so a binding
// re-evaluates when the theme or the language changes:
//
//     color: Presence.color(FluentTheme.colors, status)
//     text: Presence.label(L10n.current, status)
class Presence : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Presence(QObject *parent) : QObject(parent) { }
    static Presence *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE int codePoint(vesk::records::PresenceStatus status) const;
    Q_INVOKABLE bool filled(vesk::records::PresenceStatus status) const;
    Q_INVOKABLE QColor color(vesk::FluentColors *colors, vesk::records::PresenceStatus status) const;
    Q_INVOKABLE QString label(vesk::AppL10n *l10n, vesk::records::PresenceStatus status) const;
};

} // namespace vesk
