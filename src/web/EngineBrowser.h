#pragma once
// What the browser engine's module (velmor-web-engine) gives the web panel. The program links no
// library of the engine: the module is loaded the first time a web page is asked for (see
// EngineLoader.h), and the panel drives the engine's view through this small interface only.

#include <functional>

class QUrl;
class QWidget;

namespace velmor::web {

// Why the engine could not show a page (an answer of the site itself, an error status with its
// own page, is shown as the site sent it).
enum class PageFailure {
    Unreachable,    // no network, no such host, nobody answering, a broken connection
    UnsafeRedirect, // the site sent the browser on to an address that is no web page
    Certificate,    // the site's certificate is not valid
};

// What the engine tells the panel about its main frame.
struct EngineEvents {
    std::function<void(const QUrl&)> urlChanged;
    std::function<void()> loadStarted;
    std::function<void(const QUrl&, PageFailure)> loadFailed;
};

// One browser view with the panel's page (every navigation held to the address rule).
class EngineBrowser {
public:
    virtual ~EngineBrowser() = default;
    // The view itself, a child of the parent it was made for, which owns it.
    virtual QWidget* view() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    // The engine's own history: its length and the current entry.
    virtual int historyCount() const = 0;
    virtual int historyIndex() const = 0;
    // The events of the main frame go to `events` from now on. A page the engine could not load
    // is told to loadFailed; the panel shows a page of its own over the engine's error page.
    virtual void watch(EngineEvents events) = 0;
};

// Raised whenever this interface changes, so a module of another build is refused, not called.
inline constexpr int EngineModuleInterface = 2;

// The one function the module exports: a browser for `parent`, or null when the interface
// version is not the module's.
using MakeEngineBrowserFunction = EngineBrowser* (*)(QWidget* parent, int interfaceVersion);
inline constexpr char MakeEngineBrowserSymbol[] = "velmor_make_engine_browser";

} // namespace velmor::web
