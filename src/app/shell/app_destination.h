#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace vesk {

class AppL10n;

// The main destinations of the shell, with their paths, glyphs and labels, and the rules that
// map a location back to the destination the header or the phone tab bar highlights. QML reads
// the values as `AppDestination.Chat` and asks `AppDestination.at(path)`, which answers -1 for
// none. Locations here are paths without their query (the router's `path`).
class AppDestination : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    QML_ELEMENT
    QML_SINGLETON
public:
    // In this order: the header lists all of them, the phone tab bar the first four and More.
    enum Value { Activity, Chat, Teams, Calendar, Calls, Files, More, Apps };
    Q_ENUM(Value)

    static constexpr int kNone = -1;

    explicit AppDestination(QObject *parent) : QObject(parent) { }
    static AppDestination *create(QQmlEngine *, QJSEngine *);

    static QList<Value> all();
    static QList<Value> mobileTabs();
    static QString path(Value destination);
    static int glyph(Value destination);
    // Of the filled face.
    static int selectedGlyph(Value destination);
    static QString label(const AppL10n &l10n, Value destination);
    // "AppDestination.activity", ...
    static QString toString(Value destination);

    // The first destination whose path is the location's path or a folder above it.
    static std::optional<Value> fromLocation(const QString &location);
    // The tab of the phone bar: calls, files, apps, settings and search live under More.
    static std::optional<Value> forMobileBar(const QString &location);
    // A location with more than one path segment (a conversation, a channel, a meeting): the
    // phone shell gives it the whole height.
    static bool isDetailLocation(const QString &location);
    // The search page for a query typed in the palette; "/search" for a blank one.
    static QString searchLocation(const QString &query);
    // The pre-join page of the meeting in `channelId`.
    static QString prejoinLocation(const QString &channelId);

    Q_INVOKABLE QVariantList destinations() const;
    Q_INVOKABLE QVariantList tabs() const;
    Q_INVOKABLE QString pathOf(int destination) const;
    Q_INVOKABLE int glyphOf(int destination) const;
    Q_INVOKABLE int selectedGlyphOf(int destination) const;
    Q_INVOKABLE QString labelOf(vesk::AppL10n *l10n, int destination) const;
    Q_INVOKABLE int at(const QString &location) const;
    Q_INVOKABLE int tabAt(const QString &location) const;
    Q_INVOKABLE bool isDetail(const QString &location) const { return isDetailLocation(location); }
    Q_INVOKABLE QString searchFor(const QString &query) const { return searchLocation(query); }
};

} // namespace vesk
