#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// The choices of the settings' drop-downs and their texts, for QML. A drop-down is named by
// the field it sets ("ringtone", "mentionsAlert", ...) or by "language", "theme", "density",
// "appAlert" (a per-app alert) and "appKind" (the kinds of an app's notifications).
class SettingsTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The maker's city in the legal notice, a setting of the build.
    Q_PROPERTY(QString makerCity READ makerCity CONSTANT)
public:
    explicit SettingsTexts(QObject *parent) : QObject(parent) { }
    static SettingsTexts *create(QQmlEngine *, QJSEngine *);

    // The values offered, in their declared order: numbers, or language codes for "language".
    Q_INVOKABLE static QVariantList choices(const QString &field);
    // The text of one value; "" for an unknown field.
    Q_INVOKABLE static QString label(bool french, const QString &field, const QVariant &value);
    // The language drop-down's value for a locale tag: "fr", "en", or "system" ("" tag).
    Q_INVOKABLE static QString languageOf(const QString &localeTag);
    static QString makerCity();
    // The name of an app notification kind ("taskAssigned").
    Q_INVOKABLE static QString kindName(int kind);
};

} // namespace vesk
