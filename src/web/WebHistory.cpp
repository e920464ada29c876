#include "WebHistory.h"

#include <utility>

namespace velmor::web {

WebHistory::WebHistory(std::string homeName, std::string webHome)
    : homeName_(std::move(homeName)), homeIsWebPage_(!webHome.empty()),
      base_(homeIsWebPage_ ? Showing::Page : Showing::Home), pageAddress_(std::move(webHome)) {}

const std::string& WebHistory::address() const {
    if (noticeShown_)
        return noticeAddress_;
    return base_ == Showing::Home ? homeName_ : pageAddress_;
}

void WebHistory::homeShown() {
    if (base_ == Showing::Page)
        pagesAheadOfHome_ = true;
    base_ = Showing::Home;
    noticeShown_ = false;
    noticeAhead_ = false;
}

void WebHistory::pageOpening(const std::string& address, Engine before) {
    // From the home page (a notice over it included) the pages start anew after the engine's
    // current entry, which drops the engine's entries ahead of it as any new load does.
    if (base_ != Showing::Page && !homeIsWebPage_)
        firstPageIndex_ = before.count == 0 ? 0 : before.index + 1;
    base_ = Showing::Page;
    noticeShown_ = false;
    noticeAhead_ = false;
    pagesAheadOfHome_ = true;
    pageAddress_ = address;
    pageFailed_ = false;
}

void WebHistory::pageMoved(const std::string& address, bool shown) {
    if (!shown)
        return;
    pageAddress_ = address;
    // The page went somewhere of its own: a notice left behind is no longer ahead of it.
    if (base_ == Showing::Page && !noticeShown_)
        noticeAhead_ = false;
}

void WebHistory::pageLoadStarted() {
    pageFailed_ = false;
}

void WebHistory::pageLoadFailed(const std::string& address) {
    pageAddress_ = address;
    pageFailed_ = true;
}

void WebHistory::noticeShown(const std::string& address, const std::string& text) {
    // Over the home page, a notice takes the place of the pages ahead of it, as any new
    // navigation does.
    if (base_ == Showing::Home)
        pagesAheadOfHome_ = false;
    noticeShown_ = true;
    noticeAhead_ = false;
    noticeAddress_ = address;
    noticeText_ = text;
}

WebHistory::Step WebHistory::back(Engine engine) {
    if (noticeShown_) {
        noticeShown_ = false;
        noticeAhead_ = true;
        return base_ == Showing::Home ? Step::ShowHome : Step::ShowPage;
    }
    noticeAhead_ = false;
    if (base_ == Showing::Home)
        return Step::None;
    if (!homeIsWebPage_ && engine.index <= firstPageIndex_) {
        base_ = Showing::Home;
        pagesAheadOfHome_ = true;
        return Step::ShowHome;
    }
    return engine.index > 0 ? Step::EngineBack : Step::None;
}

WebHistory::Step WebHistory::forward(Engine engine) {
    if (noticeShown_)
        return Step::None;
    if (noticeAhead_) {
        noticeAhead_ = false;
        noticeShown_ = true;
        return Step::ShowNotice;
    }
    if (base_ == Showing::Home) {
        if (!pagesAheadOfHome_)
            return Step::None;
        base_ = Showing::Page;
        return Step::ShowPage;
    }
    return engine.index + 1 < engine.count ? Step::EngineForward : Step::None;
}

} // namespace velmor::web
