#pragma once

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// The seats of together mode: one row up to five people, two beyond, and round seats of at
// least 48.
struct MeetingTogetherLayout {
    Q_GADGET
    QML_VALUE_TYPE(meetingTogetherLayout)
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(int rows MEMBER rows)
    Q_PROPERTY(double seat MEMBER seat)
public:
    static constexpr double gap = 12;
    static constexpr double margin = 16;
    static constexpr double minimumSeat = 48;

    int columns = 1;
    int rows = 1;
    double seat = minimumSeat;

    static MeetingTogetherLayout forPage(int count, double width, double height);
    // Where the seat at `index` of `count` sits (its circle and, below it, the name): `seatWidth`
    // and `seatHeight` are the seat's whole box, rows 12 apart and centred on the stage.
    Q_INVOKABLE QRectF seatRect(
        int index, int count, double seatWidth, double seatHeight, double width, double height) const;

    friend bool operator==(const MeetingTogetherLayout &, const MeetingTogetherLayout &) = default;
};

} // namespace vesk::meeting
