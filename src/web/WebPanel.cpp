#include "WebPanel.h"

#include "ui/Look.h"
#include "WebAddressRule.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The built-in home page lives in this library's resources; a static library's resources
// have to be pulled in by name.
static void InitWebResources() { Q_INIT_RESOURCE(web); }

namespace velmor {

using look::Place;

namespace {

// The panel's page: pages stay pages. Every navigation, typed or started by the page (links,
// redirects, scripts, forms, frames), passes the address rule; nothing is handed to an outside
// program, no local file is offered or read, every permission is refused at once, no window is
// opened, and what a page writes to its console stays out of the program's standard error
// (a page could otherwise drive the user's terminal with escape sequences).
class PanelPage : public QWebEnginePage {
public:
    explicit PanelPage(QObject* parent) : QWebEnginePage(parent) {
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
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return web::IsAllowedAddress(url, isMainFrame);
    }
    // No file chooser: the page gets no file.
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
        return {};
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
    // Pop-ups and new windows are dropped.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// The engine reports its start-up parameters, some twenty lines, on every start. Off unless the
// user asks for them: QT_LOGGING_RULES is applied after these rules and overrides them.
void QuietEngineStartUpReport() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

} // namespace

WebPanel::WebPanel(const QString& homePageUrl, QWidget* parent)
    : QFrame(parent), homePageUrl_(homePageUrl) {
    InitWebResources();
    setObjectName(QStringLiteral("farwy"));
    setStyleSheet(QStringLiteral("QFrame#farwy { background: white; }"));

    Label9 = new QLabel(AddressCaption, this);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setFont(look::SongFont(10.5, false));
    Label9->setAutoFillBackground(true);
    QPalette lp = Label9->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    // Its background is the system's window colour, the one text boxes sit on (Base), not the
    // grey of dialogs and buttons (Window).
    lp.setColor(QPalette::Window, lp.color(QPalette::Base));
    Label9->setPalette(lp);
    Place(Label9, 0, 0, 420, 210);

    Text7 = new QComboBox(this);
    Text7->setObjectName(QStringLiteral("Text7"));
    Text7->setEditable(true);
    // The list stays empty: typed addresses are not collected.
    Text7->setInsertPolicy(QComboBox::NoInsert);
    Text7->setEditText(homePageUrl_);
    QPalette tp = Text7->palette();
    tp.setColor(QPalette::Base, Qt::white);
    Text7->setPalette(tp);
    // Typed keys reach the box itself, which hands them to its line edit directly; keys sent
    // to the line edit reach that first.
    Text7->installEventFilter(this);
    Text7->lineEdit()->installEventFilter(this);
    Place(Text7, 480, 0, 3255, 300);

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFont(look::SongFont(9, false));
        return b;
    };
    Command1 = button("Command1", GoCaption);
    Place(Command1, 3720, 0, 615, 255);
    Command3 = button("Command3", BackCaption);
    Place(Command3, 4320, 0, 255, 255);
    Command4 = button("Command4", ForwardCaption);
    Place(Command4, 4560, 0, 255, 255);
    Command2 = button("Command2", CloseCaption);
    Place(Command2, 4800, 0, 1095, 255);

    connect(Command1, &QPushButton::clicked, this, &WebPanel::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &WebPanel::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &WebPanel::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &WebPanel::Command4_Click);

    browserAllowed_ = web::BrowserMayStartHere();
    if (!browserAllowed_) {
        notice_ = new QLabel(RootNoticeText, this);
        notice_->setObjectName(QStringLiteral("RootNotice"));
        notice_->setFont(look::SongFont(10.5, false));
        notice_->setWordWrap(true);
        notice_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        notice_->setContentsMargins(look::Tw(240), look::Tw(240), look::Tw(240), 0);
        QPalette np = notice_->palette();
        np.setColor(QPalette::WindowText, Qt::black);
        notice_->setPalette(np);
        Place(notice_, 0, 240, 5895, 5415);
        notice_->lower();
    }
}

QWebEngineView* WebPanel::WebBrowser1() {
    if (!browser_ && browserAllowed_) {
        QuietEngineStartUpReport();
        browser_ = new QWebEngineView(this);
        browser_->setObjectName(QStringLiteral("WebBrowser1"));
        browser_->setPage(new PanelPage(browser_));
        Place(browser_, 0, 240, 5895, 5415);
        // The address row overlaps the browser's top pixel and stays in front of it.
        browser_->lower();
        browser_->show();
    }
    return browser_;
}

void WebPanel::LoadHomePageAfterFirstPaint(QWidget* window) {
    if (window->isVisible()) {
        // Shown already: its first paint may be past, so do not wait for one.
        QTimer::singleShot(0, this, &WebPanel::LoadHomePage);
        return;
    }
    firstPaintOf_ = window;
    window->installEventFilter(this);
}

void WebPanel::LoadHomePage() {
    if (homePageStarted_)
        return;
    homePageStarted_ = true;
    if (firstPaintOf_) {
        firstPaintOf_->removeEventFilter(this);
        firstPaintOf_ = nullptr;
    }
    Navigate(homePageUrl_);
}

void WebPanel::Navigate(const QString& address) {
    // Exactly the text given: no trimming, no scheme guessed. An address the panel does not
    // show (no scheme, a malformed host, anything but a web page or the home page) is refused
    // here, before the engine sees it: the current page stays. An address that is allowed but
    // cannot be reached shows the engine's own error page.
    if (!web::IsAllowedTypedAddress(address))
        return;
    if (QWebEngineView* view = WebBrowser1())
        view->load(QUrl(address));
}

void WebPanel::Text7_KeyPress(int keyAscii) {
    if (keyAscii == 13)
        Command1_Click();
}

void WebPanel::Command1_Click() { Navigate(web::CompleteTypedAddress(Text7->currentText())); }

void WebPanel::Command2_Click() {
    hide();
    emit closeRequested();
}

// Going back or forward past the ends of the history does nothing.
void WebPanel::Command3_Click() {
    if (QWebEngineView* view = WebBrowser1())
        view->back();
}
void WebPanel::Command4_Click() {
    if (QWebEngineView* view = WebBrowser1())
        view->forward();
}

bool WebPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Text7 || watched == Text7->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        int code = key->text().isEmpty() ? 0 : key->text().at(0).unicode();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            code = 13;
        if (code != 0)
            Text7_KeyPress(code);
        return false; // the box still gets the key
    }
    if (watched == firstPaintOf_ && event->type() == QEvent::Paint) {
        // Start right after this paint has reached the screen.
        firstPaintOf_->removeEventFilter(this);
        firstPaintOf_ = nullptr;
        QTimer::singleShot(0, this, &WebPanel::LoadHomePage);
    }
    return QFrame::eventFilter(watched, event);
}

void WebPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Opened before the window's first paint: load now rather than show an empty browser.
    if (firstPaintOf_)
        LoadHomePage();
}

} // namespace velmor
