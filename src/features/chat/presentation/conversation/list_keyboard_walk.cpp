/*
 * Keeps a list view's entries stacked in reading order and scrolls the view to whichever of its
 * items takes the focus. Setting the view hooks up two triggers: changes to the content's children
 * lead to a deferred `arrange`, and focus changes in the view's window lead to `reveal`. The focus
 * connection belongs to a window, so it is made again whenever the view moves to another one.
 */
#include "features/chat/presentation/conversation/list_keyboard_walk.h"

#include "features/chat/presentation/messages/message_thread.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

namespace vesk {

namespace {

// Room left around what took the keyboard, so its focus ring shows whole.
constexpr double kMargin = 8;

double number(const QQuickItem *item, const char *name)
{
    return item->property(name).toDouble();
}

} // namespace

ListKeyboardWalk::ListKeyboardWalk(QObject *parent) : QObject(parent) { }

void ListKeyboardWalk::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    disconnect(m_children);
    disconnect(m_windowChange);
    m_view = view;
    m_content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
    if (m_content)
        m_children = connect(m_content, &QQuickItem::childrenChanged, this, &ListKeyboardWalk::arrangeSoon);
    if (view)
        m_windowChange = connect(view, &QQuickItem::windowChanged, this, &ListKeyboardWalk::followWindow);
    followWindow();
    arrangeSoon();
    emit viewChanged();
}

void ListKeyboardWalk::followWindow()
{
    disconnect(m_focus);
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (window) {
        m_focus = connect(
            window, &QQuickWindow::activeFocusItemChanged, this, [this, window] { reveal(window->activeFocusItem()); });
    }
}

// Once per turn: the view makes its entries one by one, and places them after making them.
void ListKeyboardWalk::arrangeSoon()
{
    if (m_arrangePending)
        return;
    m_arrangePending = true;
    QTimer::singleShot(0, this, [this] {
        m_arrangePending = false;
        arrange();
    });
}

void ListKeyboardWalk::arrange()
{
    if (!m_content)
        return;
    const QList<QQuickItem *> now = m_content->childItems();
    QList<QQuickItem *> sorted = now;
    // Top to bottom, then left to right on the same height; entries at the same position keep
    // their present order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QQuickItem *a, const QQuickItem *b) {
        return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x());
    });
    if (sorted == now)
        return;
    // Each entry goes directly after the one before it in the sorted list. Children at heights 80,
    // 40, 0 become 80, 0, 40 and then 0, 40, 80.
    for (qsizetype i = 1; i < sorted.size(); ++i)
        sorted.at(i)->stackAfter(sorted.at(i - 1));
}

void ListKeyboardWalk::reveal(QQuickItem *focused)
{
    if (!m_view || !m_content || !focused)
        return;
    bool inside = false;
    // The search climbs from the parent, so a control nested deep in an entry counts, but the
    // content item itself does not.
    for (const QQuickItem *at = focused->parentItem(); at && !inside; at = at->parentItem())
        inside = at == m_content;
    if (!inside)
        return;
    // Mapped to the content item, the rectangle is in the same coordinates as `contentY`.
    const QRectF shown = focused->mapRectToItem(m_content, QRectF(0, 0, focused->width(), focused->height()));
    const double contentY = number(m_view, "contentY");
    const double height = m_view->height();
    // The scroll limits include the margins and an origin that need not be 0. With origin -200,
    // content height 1000, margins of 8 and a view 300 high, they are -208 and 508.
    const double minY = number(m_view, "originY") - number(m_view, "topMargin");
    const double maxY
        = number(m_view, "originY") + number(m_view, "contentHeight") + number(m_view, "bottomMargin") - height;
    const double next = thread::revealContentY(shown.top(), shown.bottom(), contentY, height, kMargin, minY, maxY);
    // A move of less than half a pixel is skipped, and `revealed` is then not emitted.
    if (qAbs(next - contentY) < 0.5)
        return;
    m_view->setProperty("contentY", next);
    // The entries beyond are made and put in order now: the next Tab may come before a frame.
    QMetaObject::invokeMethod(m_view, "forceLayout");
    arrange();
    emit revealed();
}

} // namespace vesk
