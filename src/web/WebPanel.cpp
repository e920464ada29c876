#include "WebPanel.h"

#include "EngineBrowser.h"
#include "WebAddressRule.h"
#include "ui/Look.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#ifdef VELMOR_WEB_ENGINE
#include "EngineLoader.h"
#endif

// The built-in home page lives in this library's resources; a static library's resources
// have to be pulled in by name.
static void InitWebResources() { Q_INIT_RESOURCE(web); }

namespace velmor {

using look::Place;

namespace {

// The page area below the address row; the row overlaps its top pixel and stays in front.
void PlacePageArea(QWidget* w) {
    Place(w, 0, 240, 5895, 5415);
    w->lower();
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

    // The home page's view: rich text from the program's resources, links handled here.
    home_ = new QTextBrowser(this);
    home_->setObjectName(QStringLiteral("HomeView"));
    home_->setOpenLinks(false);
    home_->setOpenExternalLinks(false);
    home_->setFrameShape(QFrame::NoFrame);
    home_->document()->setDocumentMargin(look::Tw(120));
    home_->setFont(look::SongFont(10, false));
    QPalette hp = home_->palette();
    hp.setColor(QPalette::Base, QColor(0xfb, 0xfa, 0xf6));
    hp.setColor(QPalette::Text, QColor(0x1a, 0x1a, 0x1a));
    home_->setPalette(hp);
    PlacePageArea(home_);
    connect(home_, &QTextBrowser::anchorClicked, this, &WebPanel::HomeLinkClicked);

#ifdef VELMOR_WEB_ENGINE
    browserAllowed_ = web::BrowserMayStartHere();
#else
    browserAllowed_ = false;
#endif
    homeIsWebPage_ = web::IsWebAddress(QUrl(homePageUrl_));
}

WebPanel::~WebPanel() = default;

#ifdef VELMOR_WEB_ENGINE
QWidget* WebPanel::WebBrowser1() {
    if (!browser_ && browserAllowed_) {
        // Each cause is said once per run on standard error; the page area says it each time.
        static bool noOpenGLSaid = false;
        static bool noModuleSaid = false;
        if (!web::ShareOpenGLForEngine()) {
            if (!noOpenGLSaid) {
                noOpenGLSaid = true;
                std::fprintf(stderr, "velmor: no OpenGL context can be made on this display, so "
                                     "the web panel shows no web pages\n");
            }
            return nullptr;
        }
        QString why;
        const web::MakeEngineBrowserFunction make = web::LoadEngineModule(&why);
        if (make) {
            emit browserEngineJoining();
            engine_.reset(make(this, web::EngineModuleInterface));
        }
        if (!engine_) {
            if (!noModuleSaid) {
                noModuleSaid = true;
                std::fprintf(stderr, "velmor: the web page module cannot be used (%s), so the "
                                     "web panel shows no web pages; reinstall Velmor\n",
                             qPrintable(why.isEmpty() ? QStringLiteral("another build's") : why));
            }
            return nullptr;
        }
        QWidget* view = engine_->view();
        view->setObjectName(QStringLiteral("WebBrowser1"));
        PlacePageArea(view);
        view->hide();
        browser_ = view;
    }
    return browser_;
}
#endif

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
    const QUrl home(homePageUrl_);
    if (web::IsHomePageAddress(home)) {
        home_->setSource(home);
        ShowHome();
    } else if (homeIsWebPage_) {
        // A web page set as the home page (a build setting) is a web page like any other.
#ifdef VELMOR_WEB_ENGINE
        OpenWebPage(home);
#endif
    }
}

void WebPanel::Navigate(const QString& address, bool typed) {
    // Exactly the text given: no trimming. An address the panel does not show (no scheme, a
    // malformed host, anything but a web page or the home page) is refused here: the current
    // page stays. An address that is allowed but cannot be reached shows the engine's own
    // error page.
    if (!web::IsAllowedTypedAddress(address))
        return;
    const QUrl url(address);
    if (web::IsHomePageAddress(url)) {
        if (home_->source().isEmpty() || home_->source().adjusted(QUrl::RemoveFragment) !=
                                             url.adjusted(QUrl::RemoveFragment))
            home_->setSource(url);
        else if (url.hasFragment())
            home_->scrollToAnchor(url.fragment());
        ShowHome();
        return;
    }
#ifdef VELMOR_WEB_ENGINE
    Q_UNUSED(typed);
    OpenWebPage(url);
#else
    // Without the engine, only what the user typed and confirmed leaves the program, and only
    // to the desktop's own browser.
    if (typed)
        QDesktopServices::openUrl(url);
#endif
}

void WebPanel::OpenWebPage(const QUrl& url) {
#ifdef VELMOR_WEB_ENGINE
    if (!browserAllowed_) {
        ShowNotice(RootNoticeText);
        return;
    }
    if (!WebBrowser1()) {
        ShowNotice(web::ShareOpenGLForEngine() ? NoEngineModuleNoticeText : NoOpenGLNoticeText);
        return;
    }
    // Leaving the home page (or a notice) for a page starts the pages' part of the history anew
    // from there: the new page is the entry after the engine's current one (or its first), and
    // going back from it returns to the home page.
    if (showing_ != Showing::Page && !homeIsWebPage_)
        firstPageIndex_ = engine_->historyCount() == 0 ? 0 : engine_->historyIndex() + 1;
    ShowPage();
    engine_->load(url);
#else
    Q_UNUSED(url);
#endif
}

void WebPanel::HomeLinkClicked(const QUrl& link) {
    const QUrl url = home_->source().resolved(link);
    if (web::IsHomePageAddress(url)) {
        home_->scrollToAnchor(url.fragment());
        return;
    }
    // A link to a web page: in the engine, like a page's own link. Nothing else is followed, and
    // without the engine nothing leaves the program on a page's say-so.
    if (web::IsWebAddress(url))
        OpenWebPage(url);
}

void WebPanel::ShowHome() {
    home_->show();
    if (browser_)
        browser_->hide();
    if (notice_)
        notice_->hide();
    showing_ = Showing::Home;
}

void WebPanel::ShowPage() {
    if (!browser_)
        return;
    browser_->show();
    home_->hide();
    if (notice_)
        notice_->hide();
    showing_ = Showing::Page;
    forwardOfHome_ = Showing::Page;
}

void WebPanel::ShowNotice(const QString& text) {
    if (!notice_) {
        notice_ = new QLabel(this);
        notice_->setObjectName(QStringLiteral("Notice"));
        notice_->setFont(look::SongFont(10.5, false));
        notice_->setWordWrap(true);
        notice_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        notice_->setContentsMargins(look::Tw(240), look::Tw(240), look::Tw(240), 0);
        notice_->setAutoFillBackground(true);
        QPalette np = notice_->palette();
        np.setColor(QPalette::WindowText, Qt::black);
        np.setColor(QPalette::Window, Qt::white);
        notice_->setPalette(np);
        PlacePageArea(notice_);
    }
    notice_->setText(text);
    notice_->show();
    home_->hide();
    if (browser_)
        browser_->hide();
    showing_ = Showing::Notice;
    forwardOfHome_ = Showing::Notice;
}

void WebPanel::Text7_KeyPress(int keyAscii) {
    if (keyAscii == 13)
        Command1_Click();
}

void WebPanel::Command1_Click() { Navigate(web::CompleteTypedAddress(Text7->currentText()), true); }

void WebPanel::Command2_Click() {
    hide();
    emit closeRequested();
}

// Going back or forward past the ends of the history does nothing.
void WebPanel::Command3_Click() {
    switch (showing_) {
    case Showing::Home:
        return;
    case Showing::Notice:
        ShowHome();
        return;
    case Showing::Page:
#ifdef VELMOR_WEB_ENGINE
        if (WebBrowser1()) {
            if (!homeIsWebPage_ && engine_->historyIndex() <= firstPageIndex_)
                ShowHome();
            else
                engine_->back();
        }
#endif
        return;
    }
}

void WebPanel::Command4_Click() {
    switch (showing_) {
    case Showing::Home:
        if (forwardOfHome_ == Showing::Page && browser_)
            ShowPage();
        else if (forwardOfHome_ == Showing::Notice && notice_)
            ShowNotice(notice_->text());
        return;
    case Showing::Notice:
        return;
    case Showing::Page:
#ifdef VELMOR_WEB_ENGINE
        if (WebBrowser1())
            engine_->forward();
#endif
        return;
    }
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
    // Opened before the window's first paint: load now rather than show an empty page.
    if (firstPaintOf_)
        LoadHomePage();
}

} // namespace velmor
