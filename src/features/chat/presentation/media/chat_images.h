#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vesk {

// QML's handle on the chat's pictures: the addresses to give an Image, and which ones failed.
// Creating it puts the provider into the engine.
class ChatImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int failureRevision READ failureRevision NOTIFY failuresChanged)
public:
    explicit ChatImages(QObject *parent); // no default constructor: QML takes `create`
    static ChatImages *create(QQmlEngine *engine, QJSEngine *);

    static QString sourceOf(const QString &id);

    int failureRevision() const { return m_revision; }
    Q_INVOKABLE QString emojiSource(const QString &url) const;
    Q_INVOKABLE QString attachmentSource(const QString &messageId, const QString &fileRef) const;
    // Whether the picture of `source` could not be had (read `failureRevision` to follow it).
    Q_INVOKABLE bool failed(const QString &source) const;

signals:
    void failuresChanged();

private:
    int m_revision = 0;
};

} // namespace vesk
