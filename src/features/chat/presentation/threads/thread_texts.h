#pragma once

#include "l10n/app_l10n.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// Texts of the thread panels that depend on values, for QML.
class ThreadTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Failure { NoFailure, ReplyFailed, ChangeFailed };
    Q_ENUM(Failure)

    explicit ThreadTexts(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE QString repliesCount(vesk::AppL10n *l10n, int count) const;
    Q_INVOKABLE QString levelLabel(bool french, int level) const;
    Q_INVOKABLE QString levelKey(int level) const;
    // A thread row's title; `rootText` is the root message's text, or null without one.
    Q_INVOKABLE QString rowTitle(bool french, const QString &name, const QVariant &rootText) const;
    // The text shown above the reply box for a `Failure`; "" for none.
    Q_INVOKABLE QString failureText(bool french, int failure) const;
};

} // namespace vesk
