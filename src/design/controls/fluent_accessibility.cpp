/*
 * Mirrors Qt's accessibility activation into a flag QML can bind to, and sends focus events for
 * faces while it is set. The constructor reads the current state itself because the observer hears
 * only of later changes; the destructor unregisters it so that Qt keeps no dangling pointer.
 */
#include "design/controls/fluent_accessibility.h"

#include "core/state/qml_singleton.h"

#include <QQuickItem>

namespace vesk {

FluentAccessibility::FluentAccessibility() : m_active(QAccessible::isActive())
{
    QAccessible::installActivationObserver(this);
}

FluentAccessibility::~FluentAccessibility()
{
    QAccessible::removeActivationObserver(this);
}

FluentAccessibility *FluentAccessibility::create(QQmlEngine *, QJSEngine *)
{
    static FluentAccessibility accessibility;
    return lendToQml(accessibility);
}

void FluentAccessibility::announceFocus(QQuickItem *face) const
{
    if (face == nullptr || !m_active)
        return;
    QAccessibleEvent event(face, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void FluentAccessibility::accessibilityActiveChanged(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
}

} // namespace vesk
