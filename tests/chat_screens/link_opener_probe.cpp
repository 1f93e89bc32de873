/*
 * Keeps the addresses handed to the installed link opener, and puts the former opener back on
 * destruction unless another has since replaced it.
 */
#include "link_opener_probe.h"

namespace vesk::test {

LinkOpenerProbe::LinkOpenerProbe(QObject *parent) : QObject(parent), m_before(installLinkOpener(this)) { }

LinkOpenerProbe::~LinkOpenerProbe()
{
    if (&currentLinkOpener() == this)
        installLinkOpener(m_before);
}

bool LinkOpenerProbe::openUrl(const QUrl &url)
{
    m_opened.append(url.toString());
    emit openedChanged();
    return m_accept;
}

} // namespace vesk::test
