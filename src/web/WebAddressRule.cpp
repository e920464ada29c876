#include "WebAddressRule.h"

#include "link/SystemFacts.h"

#include <QRegularExpression>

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
    // Never a file, not even one on another host ("file://host/share/page.html").
    if (url.isLocalFile() || url.scheme() == QLatin1String("file"))
        return false;
    if (IsWebAddress(url) || IsHomePageAddress(url))
        return true;
    const QString scheme = url.scheme();
    if (!mainFrame && scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    return false;
}

bool IsAllowedTypedAddress(const QString& text) {
    return IsAllowedAddress(QUrl(text));
}

Refusal RefusalOf(const QUrl& url) {
    if (IsAllowedAddress(url, true))
        return Refusal::None;
    if (url.isEmpty())
        return Refusal::Empty;
    const QString scheme = url.scheme();
    // A file: address is refused whatever it names: a path here, or a share on another host.
    if (scheme == QLatin1String("file"))
        return Refusal::LocalFile;
    if (!url.isValid() || url.isRelative() || scheme == QLatin1String("http") ||
        scheme == QLatin1String("https"))
        return Refusal::NotAnAddress;
    for (const char* s : {"javascript", "data", "blob"})
        if (scheme == QLatin1String(s))
            return Refusal::ScriptOrData;
    for (const char* s : {"about", "chrome", "view-source", "qrc", "devtools", "chrome-extension",
                          "chrome-devtools", "chrome-error", "chrome-untrusted", "filesystem"})
        if (scheme == QLatin1String(s))
            return Refusal::EnginePage;
    return Refusal::OtherProgram;
}

QString CompleteTypedAddress(const QString& text) {
    if (text.isEmpty())
        return text;
    // A scheme is letters, digits, '+', '-' and '.' after a letter, up to a colon; a host with
    // a port ("localhost:8080") looks the same, but only digits follow its colon.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    static const QRegularExpression port(QStringLiteral("^[A-Za-z0-9.-]+:[0-9]+(?:[/?#]|$)"));
    if (scheme.match(text).hasMatch() && !port.match(text).hasMatch())
        return text;
    QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("http://") + text; // for the rule to refuse as it stands
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url.toString(QUrl::FullyEncoded);
}

bool BrowserMayStart(bool runningAsRoot, const QByteArray& disableSandboxVariable) {
    return !runningAsRoot || disableSandboxVariable == "1";
}

bool BrowserMayStartHere() {
#ifdef _WIN32
    return true;
#else
    return BrowserMayStart(mdlvr::RunningAsRoot(), qgetenv("QTWEBENGINE_DISABLE_SANDBOX"));
#endif
}

} // namespace velmor::web
