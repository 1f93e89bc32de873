#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The keyboard's walk through a list view's entries, in the order a member reads them. A list
// view makes its delegates in whatever order it scrolls (newest first, bottom to top), and that
// order is the one Tab follows and a screen reader reads; this keeps them top to bottom. And
// when a control of an entry (or the entry itself) takes the keyboard, the view scrolls it into
// view: the view then makes the entries beyond it, so Tab and Shift+Tab walk on through entries
// that were out of sight.
class ListKeyboardWalk : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The list view (a Flickable: contentItem, contentY, originY, contentHeight and margins).
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
public:
    explicit ListKeyboardWalk(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    // Puts the view's entries in top-to-bottom order now.
    Q_INVOKABLE void arrange();

signals:
    void viewChanged();
    // The view scrolled to show what took the keyboard.
    void revealed();

private:
    void followWindow();
    void arrangeSoon();
    void reveal(QQuickItem *focused);

    QPointer<QQuickItem> m_view;
    QPointer<QQuickItem> m_content;
    QMetaObject::Connection m_children;
    QMetaObject::Connection m_windowChange;
    QMetaObject::Connection m_focus;
    bool m_arrangePending = false;
};

} // namespace vesk
