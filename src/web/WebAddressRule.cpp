#include "WebAddressRule.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace velmor::web {

bool IsWebAddress(const QUrl& url) {
    if (!url.isValid() || url.isRelative())
        return false;
    // QUrl gives the scheme in lower case whatever was typed.
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool IsHomePageAddress(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QLatin1String("qrc"))
        return false;
    // The home page itself, anchors within it included; no other resource.
    const QUrl home(HomePageResource);
    return url.host().isEmpty() && url.userInfo().isEmpty() && url.port() == -1 &&
           url.path() == home.path() && !url.hasQuery();
}

bool IsAllowedAddress(const QUrl& url, bool mainFrame) {
    if (!url.isValid() || url.isRelative())
        return false;
    if (IsWebAddress(url) || IsHomePageAddress(url))
        return true;
    const QString scheme = url.scheme();
    if (!mainFrame && scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    return false;
}

bool IsAllowedTypedAddress(const QString& text) { return IsAllowedAddress(QUrl(text)); }

bool BrowserMayStart(bool runningAsRoot, const QByteArray& disableSandboxVariable) {
    return !runningAsRoot || disableSandboxVariable == "1";
}

bool BrowserMayStartHere() {
#ifdef _WIN32
    return true;
#else
    return BrowserMayStart(::geteuid() == 0, qgetenv("QTWEBENGINE_DISABLE_SANDBOX"));
#endif
}

} // namespace velmor::web
