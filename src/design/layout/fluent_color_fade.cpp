/*
 * Fades colour properties with animations made on demand. A table keyed by target and property
 * name finds the animation already at work on a colour, so a new call turns that one instead of
 * starting a rival. An animation's destruction, whatever caused it, takes its entry out of the
 * table.
 */
#include "design/layout/fluent_color_fade.h"

#include "core/state/qml_singleton.h"

#include <QEasingCurve>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantAnimation>

namespace vesk {

namespace {

bool onScreen(const QQuickItem *item)
{
    return item != nullptr && item->isVisible() && item->width() > 0 && item->height() > 0 && item->window() != nullptr
        && item->window()->isVisible();
}

} // namespace

FluentColorFade *FluentColorFade::create(QQmlEngine *, QJSEngine *)
{
    static FluentColorFade fades;
    return lendToQml(fades);
}

void FluentColorFade::fade(
    QObject *target, const QString &property, const QColor &to, QQuickItem *shownBy, int milliseconds)
{
    if (target == nullptr)
        return;
    const Key key{target, property.toLatin1()};
    QVariantAnimation *running = m_fades.value(key);
    if (!onScreen(shownBy)) {
        // Deleted before the colour is written, so that no later step of the old fade overwrites
        // it.
        delete running;
        target->setProperty(key.second.constData(), to);
        return;
    }
    const QColor shown = target->property(key.second.constData()).value<QColor>();
    if (running) {
        // Stopping short of the end does not emit finished, so the animation is not deleted and
        // can start again below.
        running->stop();
    } else {
        if (shown == to)
            return;
        // Owned by the target, so it goes with it; it leaves the table as it is deleted.
        running = new QVariantAnimation(target);
        running->setDuration(milliseconds);
        running->setEasingCurve(QEasingCurve::OutCubic);
        m_fades.insert(key, running);
        QObject *writeTo = target;
        const QByteArray name = key.second;
        connect(running, &QVariantAnimation::valueChanged, target,
            [writeTo, name](const QVariant &value) { writeTo->setProperty(name.constData(), value); });
        connect(running, &QVariantAnimation::finished, running, &QObject::deleteLater);
        // The target may be partly destroyed by now: its pointer serves only as a key.
        connect(running, &QObject::destroyed, this, [this, key] { m_fades.remove(key); });
    }
    running->setStartValue(shown);
    running->setEndValue(to);
    running->start();
}

} // namespace vesk
