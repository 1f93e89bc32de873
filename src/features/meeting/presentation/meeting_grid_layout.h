#pragma once

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// How one gallery page of participants fills the stage: columns and rows, and 16:9 tiles that
// never shrink below 80 wide.
struct MeetingGridLayout {
    Q_GADGET
    QML_VALUE_TYPE(meetingGridLayout)
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(int rows MEMBER rows)
    Q_PROPERTY(double tileWidth MEMBER tileWidth)
    Q_PROPERTY(double tileHeight MEMBER tileHeight)
    Q_PROPERTY(double avatarSize MEMBER avatarSize)
public:
    static constexpr double gap = 8;
    static constexpr double minimumTileWidth = 80;
    // Tiles at least this wide carry the large avatar.
    static constexpr double largeAvatarFrom = 320;

    int columns = 1;
    int rows = 1;
    double tileWidth = minimumTileWidth;
    double tileHeight = minimumTileWidth * 9 / 16;
    double avatarSize = 72;

    // `count` participants of the page on a `width` by `height` stage; `large` for the large gallery.
    static MeetingGridLayout forPage(int count, bool large, double width, double height);
    static int columnsFor(int count, bool large);
    // Where the tile at `index` of `count` sits: rows 8 apart, each row centred, the whole group
    // centred on the `width` by `height` stage.
    Q_INVOKABLE QRectF tileRect(int index, int count, double width, double height) const;

    friend bool operator==(const MeetingGridLayout &, const MeetingGridLayout &) = default;
};

} // namespace vesk::meeting
