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

// Why a main-frame address is refused, so the panel can say so.
enum class Refusal {
    None,         // allowed
    Empty,        // nothing typed
    NotAnAddress, // no scheme, no host, a malformed host
    LocalFile,    // file:, with a host or without
    ScriptOrData, // javascript:, data:, blob:: the address would be a page's content
    EnginePage,   // the engine's own pages, about:, view-source:, other resources of the program
    OtherProgram, // a scheme another program would handle (mailto:, ftp:, anything unknown)
};
Refusal RefusalOf(const QUrl& url);

// A web page (http or https with a host): what needs the browser engine (or, in a build without
// it, the desktop's browser).
bool IsWebAddress(const QUrl& url);
// The built-in home page or an anchor within it.
bool IsHomePageAddress(const QUrl& url);
// A typed address without a scheme made into a web address, as a browser's address box does:
// "example.com" gives "http://example.com/", "localhost:8080/a" gives "http://localhost:8080/a".
// Text that names a scheme ("https:…", "file:…", "javascript:…") and empty text stay exactly
// as typed, and nothing is trimmed: the address rule then judges the result.
QString CompleteTypedAddress(const QString& text);

// As root the engine runs only with its sandbox switched off. That is left to a user who asks
// for it by setting QTWEBENGINE_DISABLE_SANDBOX to 1; otherwise no browser is made.
bool BrowserMayStart(bool runningAsRoot, const QByteArray& disableSandboxVariable);
// The same for this process and its environment.
bool BrowserMayStartHere();

} // namespace velmor::web
