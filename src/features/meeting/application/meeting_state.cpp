/*
 * Computes what the screens show from the fields of a MeetingState without changing them. The
 * gallery goes from page count to clamped page to the people on that page, and the stage picks one
 * featured person by priority. Lookups return copies, except participant, which returns a pointer
 * into the list.
 */
#include "meeting_state.h"

#include <algorithm>

namespace vesk::meeting {

MeetingParticipant MeetingState::me() const
{
    MeetingParticipant tile;
    tile.person = person;
    tile.micOn = micOn;
    tile.cameraOn = cameraOn;
    tile.handRaised = handRaised;
    return tile;
}

std::optional<MeetingParticipant> MeetingState::presenter() const
{
    for (const MeetingParticipant &p : participants) {
        if (p.screenSharing)
            return p;
    }
    return std::nullopt;
}

// Priority runs from spotlight to pin to active speaker to the first in the list.
std::optional<MeetingParticipant> MeetingState::featured() const
{
    if (participants.isEmpty())
        return std::nullopt;
    for (const MeetingParticipant &p : participants) {
        if (p.spotlighted)
            return p;
    }
    for (const MeetingParticipant &p : participants) {
        if (p.pinned)
            return p;
    }
    // The id may match nobody in the list; the first participant is then used.
    if (activeSpeakerId) {
        if (const MeetingParticipant *speaker = participant(*activeSpeakerId))
            return *speaker;
    }
    return participants.first();
}

int MeetingState::galleryPageCount() const
{
    if (participants.isEmpty())
        return 1;
    // Rounds up: 9 people give 17 / 9 = 1 page, 10 give 18 / 9 = 2.
    return int((participants.size() + galleryPageSize - 1) / galleryPageSize);
}

int MeetingState::visibleGalleryPage() const
{
    // The stored page can lie past the end once people leave. The count is at least 1, which keeps
    // the bounds valid.
    return std::clamp(galleryPage, 0, galleryPageCount() - 1);
}

QList<MeetingParticipant> MeetingState::galleryPageParticipants() const
{
    const qsizetype from = qsizetype(visibleGalleryPage()) * galleryPageSize;
    if (from >= participants.size())
        return {};
    return participants.mid(from, std::min<qsizetype>(galleryPageSize, participants.size() - from));
}

QString MeetingState::elapsedShortLabel() const
{
    return meeting::elapsedShortLabel(elapsed);
}

// The pointer holds only until the list changes.
const MeetingParticipant *MeetingState::participant(const QString &userId) const
{
    for (const MeetingParticipant &p : participants) {
        if (p.person.id == userId)
            return &p;
    }
    return nullptr;
}

QString elapsedShortLabel(std::chrono::milliseconds elapsed)
{
    // Negative times count as 0. For example 3725900 ms gives 3725 s, shown as 1:02:05.
    const qint64 total = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (hours >= 1)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(two(minutes), two(seconds));
    return QStringLiteral("%1:%2").arg(two(minutes), two(seconds));
}

} // namespace vesk::meeting
