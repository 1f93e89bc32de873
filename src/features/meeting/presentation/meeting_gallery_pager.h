#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// The pager under the gallery: "2 / 3", and which way it can turn.
struct MeetingGalleryPager {
    Q_GADGET
    QML_VALUE_TYPE(meetingGalleryPager)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool canGoBack MEMBER canGoBack)
    Q_PROPERTY(bool canGoForward MEMBER canGoForward)
public:
    QString text;
    bool canGoBack = false;
    bool canGoForward = false;

    // `page` counts from 0.
    static MeetingGalleryPager of(int page, int pageCount);

    friend bool operator==(const MeetingGalleryPager &, const MeetingGalleryPager &) = default;
};

} // namespace vesk::meeting
