#pragma once
// What the web panel may show and when it may have a browser at all. Plain functions, so the
// rule can be checked without starting the browser engine.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace velmor::web {

// The built-in home page, the only resource of the program a page may be.
inline const QString HomePageResource = QStringLiteral("qrc:/web/home.html");

// A navigation of the panel's page, typed or started by the page: web pages (http, https) and
// the built-in home page. Everything else (local files, scripts and data as addresses, the
// engine's own pages, other resources, schemes an outside program would handle) is refused.
// A sub-frame may also be the blank or inline document the engine makes for frames.
bool IsAllowedAddress(const QUrl& url, bool mainFrame = true);

// The text typed into the address box, taken exactly as it stands.
bool IsAllowedTypedAddress(const QString& text);

// A web page (http or https with a host): what needs the browser engine (or, in a build without
// it, the desktop's browser).
bool IsWebAddress(const QUrl& url);
// The built-in home page or an anchor within it.
bool IsHomePageAddress(const QUrl& url);

// As root the engine runs only with its sandbox switched off. That is left to a user who asks
// for it by setting QTWEBENGINE_DISABLE_SANDBOX to 1; otherwise no browser is made.
bool BrowserMayStart(bool runningAsRoot, const QByteArray& disableSandboxVariable);
// The same for this process and its environment.
bool BrowserMayStartHere();

} // namespace velmor::web
