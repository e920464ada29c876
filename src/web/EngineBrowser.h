#pragma once
// What the browser engine's module (velmor-web-engine) gives the web panel. The program links no
// library of the engine: the module is loaded the first time a web page is asked for (see
// EngineLoader.h), and the panel drives the engine's view through this small interface only.

class QUrl;
class QWidget;

namespace velmor::web {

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
};

// Raised whenever this interface changes, so a module of another build is refused, not called.
inline constexpr int EngineModuleInterface = 1;

// The one function the module exports: a browser for `parent`, or null when the interface
// version is not the module's.
using MakeEngineBrowserFunction = EngineBrowser* (*)(QWidget* parent, int interfaceVersion);
inline constexpr char MakeEngineBrowserSymbol[] = "velmor_make_engine_browser";

} // namespace velmor::web
