/*
 * Opens links through a replaceable opener: the launcher's own comes first, then the installed
 * one, then the desktop's. Only http and https addresses get that far.
 */
#include "features/chat/presentation/messages/message_links.h"

#include <QDesktopServices>

namespace vesk {

namespace {

LinkOpener *g_installed = nullptr;

} // namespace

bool SystemLinkOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

LinkOpener &currentLinkOpener()
{
    static SystemLinkOpener system;
    return g_installed ? *g_installed : system;
}

// Returns the opener it replaces so that the caller can put it back. Null brings back the system
// opener. Ownership stays with the caller, who must keep the opener alive while installed.
LinkOpener *installLinkOpener(LinkOpener *opener)
{
    LinkOpener *before = g_installed;
    g_installed = opener;
    return before;
}

LinkOpenResult MessageLinkLauncher::open(const QString &text) const
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return LinkOpenResult::blocked;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return LinkOpenResult::blocked;
    LinkOpener &opener = m_opener ? *m_opener : currentLinkOpener();
    try {
        return opener.openUrl(url) ? LinkOpenResult::opened : LinkOpenResult::failed;
    } catch (...) {
        return LinkOpenResult::failed;
    }
}

} // namespace vesk
