#pragma once

#include <QAccessible>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace vesk {

// Whether assistive technologies are listening, and the focus announcements the kit's accessible
// faces need. Qt 6.4's control templates take their accessibility role from their C++ class and
// ignore `Accessible.role`, so a kit control hides itself from assistive technologies and lays a
// plain item over itself that carries its role, label, states and actions (its face). Faces are
// made only while `active`, so a member without a screen reader pays nothing for them.
class FluentAccessibility : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    ~FluentAccessibility() override;

    // The one instance, for every engine.
    static FluentAccessibility *create(QQmlEngine *, QJSEngine *);

    bool active() const { return m_active; }

    // Tells assistive technologies that the keyboard focus is on `face`: Qt Quick announces the
    // focused control itself, which they do not see.
    Q_INVOKABLE void announceFocus(QQuickItem *face) const;

    void accessibilityActiveChanged(bool active) override;

signals:
    void activeChanged();

private:
    FluentAccessibility();

    bool m_active = false;
};

} // namespace vesk
