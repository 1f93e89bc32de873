/*
 * Turns a page counted from 0 and the page count into the pager's value: page 1 of 3 gives "2 / 3"
 * with both directions open, page 2 closes the way forward.
 */
#include "meeting_gallery_pager.h"

namespace vesk::meeting {

MeetingGalleryPager MeetingGalleryPager::of(int page, int pageCount)
{
    MeetingGalleryPager pager;
    pager.text = QStringLiteral("%1 / %2").arg(page + 1).arg(pageCount);
    pager.canGoBack = page >= 1;
    pager.canGoForward = page < pageCount - 1;
    return pager;
}

} // namespace vesk::meeting
