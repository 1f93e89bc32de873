/*
 * Walks everything a window holds and tallies it by type, by file and by visibility. of() keeps a
 * stack of objects to visit and a set of those seen, and asks the helpers about each QML object;
 * summary() turns the tallies into text. Hidden and in a closed popup are separate tallies, so one
 * object can count in both.
 */
#include "qml_object_census.h"

#include <QList>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <algorithm>

namespace vesk::test {

namespace {

// "FluentMenuItem_QMLTYPE_12_QML_40" and "QQuickText_QML_7" without their suffixes.
QString typeName(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype suffix = name.indexOf(QLatin1String("_QML"));
    // The first "_QML" is the cut, so FluentMenuItem_QMLTYPE_12_QML_40 becomes FluentMenuItem.
    if (suffix > 0)
        name.truncate(suffix);
    return name;
}

// A popup's item is a visual child of the window's overlay, not of the popup that owns it: the
// item itself tells whether its popup is shown.
bool inClosedPopup(const QObject *object)
{
    // Climbs by visual parent where there is one and by QObject parent otherwise; the first popup
    // or popup item met decides. The classes are matched by name, which needs no private Qt
    // headers.
    for (const QObject *at = object; at;) {
        if (at->inherits("QQuickPopupItem"))
            return !static_cast<const QQuickItem *>(at)->isVisible();
        if (at->inherits("QQuickPopup"))
            return !at->property("visible").toBool();
        const auto *item = qobject_cast<const QQuickItem *>(at);
        at = item && item->parentItem() ? item->parentItem() : at->parent();
    }
    return false;
}

// The nearest item decides, so a non-visual object such as a timer takes the state of the item
// that owns it. isVisible() already takes hidden ancestors into account.
bool notVisible(const QObject *object)
{
    for (const QObject *at = object; at; at = at->parent()) {
        if (const auto *item = qobject_cast<const QQuickItem *>(at))
            return !item->isVisible();
    }
    return false;
}

QString largest(const QMap<QString, int> &table, int top)
{
    QList<std::pair<int, QString>> rows;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QString text;
    // Stops at the shorter of `top` and the table, so a short table is listed whole.
    for (int i = 0; i < std::min<int>(top, int(rows.size())); ++i)
        text += QStringLiteral("    %1 %2\n").arg(rows[i].first, 6).arg(rows[i].second);
    return text;
}

} // namespace

QmlObjectCensus QmlObjectCensus::of(QQuickWindow *window)
{
    QmlObjectCensus census;
    QSet<const QObject *> seen;
    QList<QObject *> pending{window, window->contentItem()};
    while (!pending.isEmpty()) {
        QObject *object = pending.takeLast();
        // An item is often both a QObject child and a visual child, so it can be queued twice.
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        pending.append(object->children());
        if (const auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                pending.append(child);
        }
        ++census.objects;
        const QQmlContext *context = qmlContext(object);
        // Its children are already queued, so QML objects below a plain one are still found.
        if (!context)
            continue;
        ++census.qmlObjects;
        ++census.byType[typeName(object)];
        const QString file = context->baseUrl().fileName();
        ++census.byFile[file];
        if (inClosedPopup(object)) {
            ++census.inClosedPopups;
            ++census.closedPopupsByFile[file];
        }
        if (notVisible(object))
            ++census.hidden;
    }
    return census;
}

QString QmlObjectCensus::summary(int top) const
{
    return QStringLiteral("%1 objects, %2 made from QML, %3 of them in closed popups, %4 not visible\n")
               .arg(objects)
               .arg(qmlObjects)
               .arg(inClosedPopups)
               .arg(hidden)
        + QStringLiteral("  by type:\n") + largest(byType, top) + QStringLiteral("  by file:\n") + largest(byFile, top)
        + QStringLiteral("  in closed popups, by file:\n") + largest(closedPopupsByFile, top);
}

} // namespace vesk::test
