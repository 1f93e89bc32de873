/*
 * Answers assistive technologies on behalf of an item laid over a control. Qt gets an interface
 * from the installed factory; the interface keeps no copy of the item's data, so each query reads
 * the item as it is then. The setters store raw flags, and accessibleState derives the reported
 * ones from these and from the item's visibility, clipping and enabled state. A setter compares
 * the reported state before and after its change and announces the difference. Actions travel the
 * other way, as signals the control has to handle.
 */
#include "design/controls/fluent_accessible_face.h"

#include <QAccessibleObject>
#include <QQuickWindow>

namespace vesk {

namespace {

// The face as assistive technologies read it: no children, its own role, name and states, and
// the press and focus actions.
class FaceInterface : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit FaceInterface(FluentAccessibleFace *face) : QAccessibleObject(face) { }

    // The cast holds because faceInterface makes this interface for no other type. The object is
    // null once the item is destroyed, so only a valid interface may be queried.
    FluentAccessibleFace *face() const { return static_cast<FluentAccessibleFace *>(object()); }

    QWindow *window() const override { return face()->window(); }

    // The nearest item above that lists the face among its children, as Qt Quick builds the tree.
    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = face()->window();
        for (QQuickItem *up = face()->parentItem(); up != nullptr; up = up->parentItem()) {
            // The climb stops at the content item because the window's own interface stands for
            // the top of the tree.
            if (window != nullptr && up == window->contentItem())
                break;
            QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(up);
            // An ancestor may have no interface, or one that leaves the face out. Asking it for
            // the face's index keeps both directions consistent: going up to the parent and down
            // again leads back to this face.
            if (candidate != nullptr && candidate->indexOfChild(this) >= 0)
                return candidate;
        }
        return window != nullptr ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        // Only the name has a text; a description, value or help request gets an empty string.
        return kind == QAccessible::Name ? face()->name() : QString();
    }

    QAccessible::Role role() const override { return QAccessible::Role(face()->role()); }
    QAccessible::State state() const override { return face()->accessibleState(); }

    QRect rect() const override
    {
        QQuickWindow *window = face()->window();
        if (window == nullptr)
            return {};
        const QRectF scene = face()->shownRect();
        if (scene.isEmpty())
            return {};
        // Scene coordinates are the window's own, so the window can map them to the screen. Only
        // the unclipped part is reported, with position and size rounded separately: 10.4 becomes
        // 10, and a width of 20.6 becomes 21.
        return {window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result is an untyped pointer, so the cast to the action base is needed: that base
        // lies at another address than the object's first base, and a bare this would be read as
        // the wrong type.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (face()->focusable())
            names << setFocusAction();
        return names;
    }

    void doAction(const QString &action) override
    {
        // Focusable is checked again here, since the caller may hold a list of action names from
        // before it changed.
        if (action == pressAction())
            emit face()->pressRequested();
        else if (action == setFocusAction() && face()->focusable())
            emit face()->focusRequested();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Qt offers the factory objects of other classes too; null leaves those to other factories. The
// new interface is handed over to Qt, which deletes it.
QAccessibleInterface *faceInterface(const QString &, QObject *object)
{
    if (auto *face = qobject_cast<FluentAccessibleFace *>(object))
        return new FaceInterface(face);
    return nullptr;
}

} // namespace

FluentAccessibleFace::FluentAccessibleFace(QQuickItem *parent) : QQuickItem(parent)
{
    // A static initialiser runs once in the process, so the factory is installed with the first
    // face and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(&faceInterface);
        return true;
    }();
    Q_UNUSED(installed);
    m_states.focusable = true;
}

QAccessible::State FluentAccessibleFace::accessibleState() const
{
    QAccessible::State state = m_states;
    // An expandable face reports exactly one of expanded and collapsed, and any other face
    // neither. With expandable set and expanded unset, it reads as collapsed.
    state.expanded = m_states.expandable && m_states.expanded;
    state.collapsed = m_states.expandable && !m_states.expanded;
    state.selectable = m_states.selected;
    state.disabled = !isEnabled();
    const QQuickWindow *shownIn = window();
    // isVisible already accounts for hidden ancestors, but a missing or hidden window and a zero
    // opacity have to be asked about separately.
    state.invisible = !isVisible() || shownIn == nullptr || !shownIn->isVisible() || qFuzzyIsNull(opacity());
    // Scrolled out of a clipping view (a list's rows kept beyond its edges) it is not shown.
    state.offscreen = !state.invisible && shownRect().isEmpty();
    return state;
}

QRectF FluentAccessibleFace::shownRect() const
{
    // Starts from the whole face and cuts it at each clipping ancestor. A face 40 high at scene y
    // 580, in a list that clips at 600, keeps a height of 20; one starting at 600 or below comes
    // out empty, which accessibleState reports as offscreen.
    QRectF shown = mapRectToScene(QRectF(0, 0, width(), height()));
    for (const QQuickItem *up = parentItem(); up != nullptr; up = up->parentItem()) {
        if (up->clip())
            shown = shown.intersected(up->mapRectToScene(QRectF(0, 0, up->width(), up->height())));
    }
    return shown;
}

void FluentAccessibleFace::setRole(int role)
{
    if (role == m_role)
        return;
    m_role = role;
    emit roleChanged();
}

void FluentAccessibleFace::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    // The event carries no text: a listener reads the name back through the interface, so the
    // member has to be stored before this point.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void FluentAccessibleFace::changeStates(const std::function<void(QAccessible::State &)> &change)
{
    // Whole reported states are compared, not the raw flag, because one flag can move several:
    // expanding an expandable face sets expanded and clears collapsed, and both must be announced.
    const QAccessible::State before = accessibleState();
    change(m_states);
    const QAccessible::State after = accessibleState();
    // The flags the properties set, and those that follow from them.
    QAccessible::State changed;
    // A set bit here means that the flag flipped, whichever way; listeners read the new value from
    // the interface's state. A new property needs its line here, or its change goes unannounced.
    changed.focusable = before.focusable != after.focusable;
    changed.focused = before.focused != after.focused;
    changed.selected = before.selected != after.selected;
    changed.selectable = before.selectable != after.selectable;
    changed.checkable = before.checkable != after.checkable;
    changed.checked = before.checked != after.checked;
    changed.expandable = before.expandable != after.expandable;
    changed.expanded = before.expanded != after.expanded;
    changed.collapsed = before.collapsed != after.collapsed;
    // Setting a flag to the value it already has ends here, without a signal or an event.
    if (changed == QAccessible::State())
        return;
    // Bindings hear of the change even when no assistive technology is listening; only the event
    // below depends on that.
    emit statesChanged();
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// This setter and those below only flip their raw flag; changeStates does the comparing,
// signalling and announcing.
void FluentAccessibleFace::setFocusable(bool on)
{
    changeStates([on](QAccessible::State &states) { states.focusable = on; });
}

void FluentAccessibleFace::setFocused(bool on)
{
    changeStates([on](QAccessible::State &states) { states.focused = on; });
}

void FluentAccessibleFace::setSelected(bool on)
{
    changeStates([on](QAccessible::State &states) { states.selected = on; });
}

void FluentAccessibleFace::setCheckable(bool on)
{
    changeStates([on](QAccessible::State &states) { states.checkable = on; });
}

void FluentAccessibleFace::setChecked(bool on)
{
    changeStates([on](QAccessible::State &states) { states.checked = on; });
}

void FluentAccessibleFace::setExpandable(bool on)
{
    changeStates([on](QAccessible::State &states) { states.expandable = on; });
}

// The flag is kept even while the face is not expandable, though it is then not reported. Making
// the face expandable later announces both together.
void FluentAccessibleFace::setExpanded(bool on)
{
    changeStates([on](QAccessible::State &states) { states.expanded = on; });
}

} // namespace vesk
