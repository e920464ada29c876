// velmor-web-engine: the browser engine's side of the web panel, a module of its own so that the
// program links none of the engine's libraries (whose mere presence costs memory and an OpenGL
// context at every start). The program prepares the shared OpenGL context before it loads this
// module (EngineLoader.cpp); the engine's own start-up hook then finds it and is content.

#include "EngineBrowser.h"
#include "EnginePage.h"

#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>
#include <cstdlib>

namespace velmor::web {
namespace {

class Browser final : public EngineBrowser {
public:
    explicit Browser(QWidget* parent) : view_(MakeEngineView(parent)) {}
    QWidget* view() override { return view_; }
    void load(const QUrl& url) override { view_->load(url); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    int historyCount() const override { return view_->history()->count(); }
    int historyIndex() const override { return view_->history()->currentItemIndex(); }
    void watch(EngineEvents events) override;

private:
    QWebEngineView* view_;
};

// Net errors the engine reports: ERR_ABORTED (a navigation the address rule stopped, or a load
// that another replaced: nothing failed) and ERR_UNSAFE_REDIRECT.
constexpr int AbortedError = -3;
constexpr int UnsafeRedirectError = -311;

// The main frame's loads as the panel hears of them: a start, and a failure with its cause.
void TellLoading(const EngineEvents& events, const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        if (events.loadStarted)
            events.loadStarted();
        return;
    }
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || !events.loadFailed ||
        std::abs(info.errorCode()) == -AbortedError)
        return;
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
    case QWebEngineLoadingInfo::NoErrorDomain:
        return; // the site answered: its own page shows
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        events.loadFailed(info.url(), PageFailure::Certificate);
        return;
    default:
        events.loadFailed(info.url(), std::abs(info.errorCode()) == -UnsafeRedirectError
                                          ? PageFailure::UnsafeRedirect
                                          : PageFailure::Unreachable);
    }
}

void Browser::watch(EngineEvents events) {
    QWebEnginePage* page = view_->page();
    // The engine's error pages stay on: they keep a page that failed in the engine's history, as
    // a page of its own to go back and forward over, and the panel covers them with its own.
    QObject::connect(page, &QWebEnginePage::urlChanged, view_, [events](const QUrl& url) {
        if (events.urlChanged)
            events.urlChanged(url);
    });
    QObject::connect(page, &QWebEnginePage::loadingChanged, view_,
                     [events](const QWebEngineLoadingInfo& info) { TellLoading(events, info); });
}

// The engine draws with OpenGL through Qt Quick; had it been linked into the program, its hook
// would have chosen that before the application existed. No Qt Quick window exists yet here.
void ChooseQuickGraphics() {
    switch (QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::OpenGL:
    case QSGRendererInterface::Vulkan:
    case QSGRendererInterface::Metal:
    case QSGRendererInterface::Direct3D11:
        return;
    default:
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
}

} // namespace
} // namespace velmor::web

extern "C" Q_DECL_EXPORT velmor::web::EngineBrowser* velmor_make_engine_browser(QWidget* parent,
                                                                                int version) {
    if (version != velmor::web::EngineModuleInterface)
        return nullptr;
    static const bool graphicsChosen = (velmor::web::ChooseQuickGraphics(), true);
    Q_UNUSED(graphicsChosen);
    return new velmor::web::Browser(parent);
}
