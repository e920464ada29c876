#include "EnginePage.h"

#include "WebAddressRule.h"

#include <QChildEvent>
#include <QLoggingCategory>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace velmor::web {

namespace {

// The engine reports its start-up parameters, some twenty lines, on every start. Off unless the
// user asks for them: QT_LOGGING_RULES is applied after these rules and overrides them.
void QuietEngineStartUpReport() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

bool IsBlankDocument(const QUrl& url) {
    return url.scheme() == QLatin1String("about");
}

} // namespace

EnginePage::EnginePage(QObject* parent) : QWebEnginePage(parent) {
    QWebEngineSettings* s = settings();
    // Refused in the engine as well, so an unknown scheme never reaches the desktop's opener.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);

    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    // A page's script can make the main frame a blank document without the navigation ever
    // being asked about (the engine makes those in the page's own process). The address rule
    // refuses it for the main frame like every other about: address, so the page is put back.
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (IsBlankDocument(url) && !IsAllowedAddress(url, true)) {
            if (!lastAllowed_.isValid()) {
                triggerAction(Stop);
                return;
            }
            // Put back once more it would blank itself again, reloaded again, without end (and
            // the address box with it): the second time it comes back without its scripts.
            if (blankedPage_ == lastAllowed_)
                settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
            blankedPage_ = lastAllowed_;
            load(lastAllowed_);
        }
    });
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    const bool allowed = IsAllowedAddress(url, isMainFrame);
    if (allowed && isMainFrame) {
        // Another page has its scripts again.
        if (blankedPage_.isValid() && url != blankedPage_) {
            blankedPage_.clear();
            settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        }
        lastAllowed_ = url;
    }
    return allowed;
}

// No file chooser: the page gets no file.
QStringList EnginePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

namespace {
// Drops never reach the page: a file dragged onto it would hand the page that file. The engine
// makes the widget that takes drops when a page first shows, so every child is watched.
class NoDrops : public QObject {
public:
    using QObject::QObject;
    void watch(QObject* o) {
        o->installEventFilter(this);
        for (QObject* child : o->children())
            watch(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
            watch(static_cast<QChildEvent*>(event)->child());
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};
} // namespace

QWebEngineView* MakeEngineView(QWidget* parent) {
    QuietEngineStartUpReport();
    auto* view = new QWebEngineView(parent);
    view->setPage(new EnginePage(view));
    view->setAcceptDrops(false);
    (new NoDrops(view))->watch(view);
    return view;
}

} // namespace velmor::web
