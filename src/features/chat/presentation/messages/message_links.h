#pragma once

#include <QString>
#include <QUrl>

namespace vesk {

// Hands a web address to the system. The one seam between the chat screens and the desktop's
// browser, so tests can watch what would have been opened.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // True when the system took the address; may throw.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The desktop's handler for web addresses (QDesktopServices, xdg-open on Linux).
class SystemLinkOpener final : public LinkOpener {
public:
    bool openUrl(const QUrl &url) override;
};

// The opener links go through: the system's unless a test installed its own. Installing null
// puts the system's back. Returns what was installed before.
LinkOpener &currentLinkOpener();
LinkOpener *installLinkOpener(LinkOpener *opener);

// `blocked`: not a web address, never handed to the system.
enum class LinkOpenResult { opened, failed, blocked };

// The one gate to the browser: only http and https addresses (scheme in any case) reach the
// opener; an address without a scheme ("www."), a mail address, a file and every other scheme
// are refused.
class MessageLinkLauncher {
public:
    explicit MessageLinkLauncher(LinkOpener *opener = nullptr) : m_opener(opener) { }
    LinkOpenResult open(const QString &text) const;

private:
    LinkOpener *m_opener;
};

} // namespace vesk
