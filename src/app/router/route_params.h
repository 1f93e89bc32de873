#pragma once

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The path and query values of a resolved location, typed for the pages that read them. A value
// the location does not carry reads as empty (false for the flags); the router's table names
// which values each page gets (AppRouter::resolve).
struct RouteParams {
    Q_GADGET
    QML_VALUE_TYPE(routeParams)
    Q_PROPERTY(QString conversationId MEMBER conversationId)
    Q_PROPERTY(QString teamId MEMBER teamId)
    Q_PROPERTY(QString channelId MEMBER channelId)
    Q_PROPERTY(QString meetingId MEMBER meetingId)
    Q_PROPERTY(QString section MEMBER section)
    Q_PROPERTY(QString query MEMBER query)
    Q_PROPERTY(QString number MEMBER number)
    Q_PROPERTY(QString token MEMBER token)
    Q_PROPERTY(QString location MEMBER location)
    // The meeting number and passcode of a guest's join page ("/join?m=...&p=...").
    Q_PROPERTY(QString m MEMBER m)
    Q_PROPERTY(QString p MEMBER p)
    Q_PROPERTY(bool apps MEMBER apps)
    Q_PROPERTY(bool video MEMBER video)
    Q_PROPERTY(bool live MEMBER live)
public:
    QString conversationId;
    QString teamId;
    QString channelId;
    QString meetingId;
    QString section;
    QString query;
    QString number;
    QString token;
    QString location;
    QString m;
    QString p;
    bool apps = false;
    bool video = false;
    bool live = false;

    // The values of `params` whose keys name a property here; the keys it does not know, in
    // `unknown` when given.
    static RouteParams from(const QVariantMap &params, QStringList *unknown = nullptr);

    friend bool operator==(const RouteParams &, const RouteParams &) = default;
};

} // namespace vesk
