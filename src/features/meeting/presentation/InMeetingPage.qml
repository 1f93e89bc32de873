import Vesk.Meeting

// Page of a running meeting (params.meetingId).
InMeetingPlaceholder {
    objectName: "InMeetingPage"
}
