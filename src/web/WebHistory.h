#pragma once
// The web panel's history across what its page area shows: the built-in home page (a light view
// of its own), the browser engine's pages (whose own history the engine keeps) and the panel's
// notices (a refused address, an address handed to the desktop's browser, no browser here).
// Plain C++ with no widget: the panel tells it what it has shown and asks it what ← and → do;
// the address box shows address().
//
// - ← from the first page after the home page returns to the home page; → from there shows the
//   pages again as they stand (the home page is not in the engine's history).
// - A notice stands over what was shown (the home page or a page), one step deep: ← shows what
//   it covered, → shows it again, and any other move forgets it. A page opened from a notice
//   follows on from what the notice covered.
// - A home page that is itself a web page (a build setting) is the engine's first entry.

#include <string>

namespace velmor::web {

class WebHistory {
public:
    // What the page area shows.
    enum class Showing { Home, Page, Notice };
    // What the panel does for ← or →.
    enum class Step {
        None,          // nothing there: nothing changes
        ShowHome,      // the home page's view as it was
        ShowPage,      // the engine's view as it stands, nothing loaded
        ShowNotice,    // the notice again (noticeText())
        EngineBack,    // the engine goes back one entry
        EngineForward, // the engine goes forward one entry
    };
    // The engine's own history as it stands: its number of entries and its current entry.
    struct Engine {
        int count = 0;
        int index = -1;
    };

    // homeName: what the address box says for the built-in home page. webHome: the address of a
    // home page that is a web page (a build setting), which lives in the engine's history; empty
    // for the built-in one.
    explicit WebHistory(std::string homeName, std::string webHome = {});

    Showing showing() const { return noticeShown_ ? Showing::Notice : base_; }
    // The address box's text for what is shown.
    const std::string& address() const;
    const std::string& noticeText() const { return noticeText_; }
    // The page shown could not be loaded: the panel's own page stands in for it.
    bool pageFailed() const { return showing() == Showing::Page && pageFailed_; }

    // The built-in home page is shown (at start, typed, or a link within it).
    void homeShown();
    // The panel asked the engine to load `address`; `before` is the engine's history before it.
    void pageOpening(const std::string& address, Engine before);
    // The engine's page is at `address` now (a link, a redirect, ← or →). `shown` is false for
    // an address the panel never shows (the blank document a page makes of itself, which the
    // engine's page puts back): the box keeps the page's address.
    void pageMoved(const std::string& address, bool shown);
    void pageLoadStarted();
    // The engine could not load `address` (no network, no such site).
    void pageLoadFailed(const std::string& address);
    // A notice about `address` stands in the page area.
    void noticeShown(const std::string& address, const std::string& text);

    Step back(Engine engine);
    Step forward(Engine engine);

private:
    std::string homeName_;
    bool homeIsWebPage_ = false;
    // What a notice stands over, or what is shown without one (a web home page is a page from
    // the start).
    Showing base_ = Showing::Home;
    bool noticeShown_ = false;
    // ← left a notice: → shows it again.
    bool noticeAhead_ = false;
    std::string noticeAddress_;
    std::string noticeText_;
    // ← left the pages for the home page: → shows them again.
    bool pagesAheadOfHome_ = false;
    // The engine's entry of the first page after the home page.
    int firstPageIndex_ = 0;
    std::string pageAddress_;
    bool pageFailed_ = false;
};

} // namespace velmor::web
