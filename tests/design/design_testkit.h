#pragma once

#include "core/models/people.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk::test {

// Builds records and switches the theme and the language for QML tests and the catalogue.
class DesignTestKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit DesignTestKit(QObject *parent) : QObject(parent) { }
    static DesignTestKit *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE vesk::Person person(const QString &id, const QString &name,
        vesk::records::PresenceStatus presence = vesk::records::PresenceStatus::Offline) const;
    Q_INVOKABLE vesk::Conversation conversation(vesk::records::ConversationKind kind, const QVariantList &people) const;

    // Light or dark palette, comfortable or compact rows, English or French.
    Q_INVOKABLE void setDark(bool dark) const;
    Q_INVOKABLE void setCompact(bool compact) const;
    Q_INVOKABLE void setFrench(bool french) const;
    // Back to the light theme, comfortable density and English.
    Q_INVOKABLE void reset() const;
};

// The same for C++ tests.
void useTheme(bool dark, bool compact = false);
void useLanguage(bool french);

} // namespace vesk::test

#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <memory>

class QQuickItem;

namespace vesk::test {

// A window showing one QML snippet, for tests that look at pixels or click controls. Any QML
// warning fails the running test.
class QmlScene {
public:
    explicit QmlScene(QSize size = {480, 360});
    ~QmlScene();

    // Shows `body` (QML with its own imports) as the window's content, filling it; false on error.
    bool load(const QByteArray &body);
    QQuickView &view() { return *m_view; }
    QQuickItem *root() const { return m_root; }
    QQuickItem *find(const QString &objectName) const;
    QImage grab();
    // The colour at a point of the window, in logical pixels.
    QColor pixel(const QPointF &point);
    // The point of `item` at (x, y) in window coordinates.
    static QPointF at(QQuickItem *item, qreal x, qreal y);
    static QPointF centreOf(QQuickItem *item);

private:
    std::unique_ptr<QQuickView> m_view;
    QQuickItem *m_root = nullptr;
    std::unique_ptr<QObject> m_object;
};

} // namespace vesk::test
