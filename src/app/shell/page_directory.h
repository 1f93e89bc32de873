#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// Where the QML file of each page the router names lives: the page of a feature in that
// feature's module, the application's own pages in Vesk.App. The shell loads pages (and the
// search palette) by address and never imports a feature module, so feature screens may import
// Vesk.App (AppScope, MobileTopBar) without a cycle between modules.
class PageDirectory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PageDirectory(QObject *parent) : QObject(parent) { }
    static PageDirectory *create(QQmlEngine *, QJSEngine *);

    // Every page name of the router's table.
    static QStringList pages();
    // "qrc:/qt/qml/Vesk/Chat/ChatPage.qml" for "ChatPage"; the not-found page for any other name
    // and an empty address for an empty name.
    Q_INVOKABLE static QUrl url(const QString &page);
    // The quick search palette of the search feature.
    Q_INVOKABLE static QUrl searchPaletteUrl();
    // The channel settings of the teams feature, as the chat's conversation menu opens them.
    Q_INVOKABLE static QUrl channelSettingsUrl();
};

} // namespace vesk
