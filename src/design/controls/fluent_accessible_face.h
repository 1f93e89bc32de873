#pragma once

#include <QAccessible>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vesk {

// What assistive technologies read of an interactive kit control: its role, name and states,
// and its press and focus actions. Qt 6.4's control templates ignore `Accessible.role`, and its
// `Accessible` attached type has no expandable or expanded state, so the controls lay this item
// over themselves, and it answers assistive technologies through an accessible interface of its
// own. It tells them of every change of its name and states.
//
//     FluentAccessibleFace { role: Accessible.ComboBox; name: label; expandable: true; expanded: menu.visible
//                            Accessible.ignored: false; onPressRequested: open() }
//
// `Accessible.ignored: false` (any `Accessible` setting) is what puts an item in Qt Quick's tree.
class FluentAccessibleFace : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY roleChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool focusable READ focusable WRITE setFocusable NOTIFY statesChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY statesChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY statesChanged)
    Q_PROPERTY(bool checkable READ checkable WRITE setCheckable NOTIFY statesChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY statesChanged)
    Q_PROPERTY(bool expandable READ expandable WRITE setExpandable NOTIFY statesChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY statesChanged)
public:
    explicit FluentAccessibleFace(QQuickItem *parent = nullptr);

    int role() const { return m_role; }
    void setRole(int role);
    QString name() const { return m_name; }
    void setName(const QString &name);
    bool focusable() const { return m_states.focusable; }
    void setFocusable(bool on);
    bool focused() const { return m_states.focused; }
    void setFocused(bool on);
    bool selected() const { return m_states.selected; }
    void setSelected(bool on);
    bool checkable() const { return m_states.checkable; }
    void setCheckable(bool on);
    bool checked() const { return m_states.checked; }
    void setChecked(bool on);
    bool expandable() const { return m_states.expandable; }
    void setExpandable(bool on);
    bool expanded() const { return m_states.expanded; }
    void setExpanded(bool on);

    // The states it reports now, visibility and enabled included.
    QAccessible::State accessibleState() const;
    // What of it the window shows, in scene coordinates: cut by every clipping item above it.
    QRectF shownRect() const;

signals:
    void roleChanged();
    void nameChanged();
    void statesChanged();
    // An assistive technology pressed it, or asked for the keyboard focus on it.
    void pressRequested();
    void focusRequested();

private:
    // Tells assistive technologies which of the states changed.
    void changeStates(const std::function<void(QAccessible::State &)> &change);

    int m_role = QAccessible::Button;
    QString m_name;
    // Only the states set through the properties above.
    QAccessible::State m_states;
};

} // namespace vesk
