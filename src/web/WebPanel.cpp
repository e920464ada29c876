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
static void InitWebResources() {
    Q_INIT_RESOURCE(web);
}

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
    : QFrame(parent), homePageUrl_(homePageUrl),
      history_(HomePageName.toStdString(),
               web::IsWebAddress(QUrl(homePageUrl)) ? homePageUrl.toStdString() : std::string()) {
    InitWebResources();
    setObjectName(QStringLiteral("farwy"));
    setStyleSheet(QStringLiteral("QFrame#farwy { background: white; }"));

    Label9_ = new QLabel(AddressCaption, this);
    Label9_->setObjectName(QStringLiteral("Label9"));
    Label9_->setFont(look::SongFont(10.5, false));
    Label9_->setAutoFillBackground(true);
    QPalette lp = Label9_->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    // Its background is the system's window colour, the one text boxes sit on (Base), not the
    // grey of dialogs and buttons (Window).
    lp.setColor(QPalette::Window, lp.color(QPalette::Base));
    Label9_->setPalette(lp);
    Place(Label9_, 0, 0, 420, 210);

    Text7_ = new QComboBox(this);
    Text7_->setObjectName(QStringLiteral("Text7"));
    Text7_->setEditable(true);
    // The list stays empty: typed addresses are not collected.
    Text7_->setInsertPolicy(QComboBox::NoInsert);
    QPalette tp = Text7_->palette();
    tp.setColor(QPalette::Base, Qt::white);
    Text7_->setPalette(tp);
    // Typed keys reach the box itself, which hands them to its line edit directly; keys sent
    // to the line edit reach that first.
    Text7_->installEventFilter(this);
    Text7_->lineEdit()->installEventFilter(this);
    Place(Text7_, 480, 0, 3255, 300);

    const struct {
        ButtonRole role;
        const char* name;
        const QString& caption;
        int left;
        int width;
        void (WebPanel::*click)();
    } buttons[] = {
        {Go, "Command1", GoCaption, 3720, 615, &WebPanel::Command1_Click},
        {Back, "Command3", BackCaption, 4320, 255, &WebPanel::Command3_Click},
        {Forward, "Command4", ForwardCaption, 4560, 255, &WebPanel::Command4_Click},
        {Close, "Command2", CloseCaption, 4800, 1095, &WebPanel::Command2_Click},
    };
    for (const auto& row : buttons) {
        auto* b = new QPushButton(row.caption, this);
        b->setObjectName(QLatin1String(row.name));
        b->setFont(look::SongFont(9, false));
        Place(b, row.left, 0, row.width, 255);
        connect(b, &QPushButton::clicked, this, row.click);
        buttons_[row.role] = b;
    }

    // The home page's view: rich text from the program's resources, links handled here.
    home_ = new QTextBrowser(this);
    home_->setObjectName(QStringLiteral("HomeView"));
    home_->setOpenLinks(false);
    home_->setOpenExternalLinks(false);
    home_->setFrameShape(QFrame::NoFrame);
    home_->document()->setDocumentMargin(look::Tw(120));
    home_->setFont(look::SongFont(10, false));
    QPalette hp = home_->palette();
    hp.setColor(QPalette::Base, look::colours::PageGround);
    hp.setColor(QPalette::Text, look::colours::PageInk);
    home_->setPalette(hp);
    PlacePageArea(home_);
    connect(home_, &QTextBrowser::anchorClicked, this, &WebPanel::HomeLinkClicked);

#ifdef VELMOR_WEB_ENGINE
    browserAllowed_ = web::BrowserMayStartHere();
#else
    browserAllowed_ = false;
#endif
    Text7_->setEditText(QString::fromStdString(history_.address()));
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
                std::fprintf(stderr,
                             "velmor: the web page module cannot be used (%s), so the "
                             "web panel shows no web pages; reinstall Velmor\n",
                             qPrintable(why.isEmpty() ? QStringLiteral("another build's") : why));
            }
            return nullptr;
        }
        engine_->watch({
            [this](const QUrl& url) {
                history_.pageMoved(url.toString().toStdString(), web::IsAllowedAddress(url, true));
                ShowHistory();
            },
            [this] {
                history_.pageLoadStarted();
                ShowHistory();
            },
            [this](const QUrl& url, web::PageFailure failure) {
                failurePage_ = FailurePageText(failure).arg(url.toString());
                history_.pageLoadFailed(url.toString().toStdString());
                ShowHistory();
            },
        });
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

QString WebPanel::RefusalReason(web::Refusal refusal) {
    switch (refusal) {
    case web::Refusal::None:
        break;
    case web::Refusal::Empty:
        return EmptyAddressReason;
    case web::Refusal::NotAnAddress:
        return NotAnAddressReason;
    case web::Refusal::LocalFile:
        return LocalFileReason;
    case web::Refusal::ScriptOrData:
        return ScriptOrDataReason;
    case web::Refusal::EnginePage:
        return EnginePageReason;
    case web::Refusal::OtherProgram:
        return OtherProgramReason;
    }
    return {};
}

QString WebPanel::FailurePageText(web::PageFailure failure) {
    switch (failure) {
    case web::PageFailure::Unreachable:
        break;
    case web::PageFailure::UnsafeRedirect:
        return UnsafeRedirectPageText;
    case web::PageFailure::Certificate:
        return CertificatePageText;
    }
    return UnreachablePageText;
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
        OpenHomePage(home);
    } else if (web::IsWebAddress(home)) {
        // A web page set as the home page (a build setting) is a web page like any other.
#ifdef VELMOR_WEB_ENGINE
        OpenWebPage(home);
#endif
    }
}

void WebPanel::Navigate(const QString& typed) {
    // Exactly the text given: no trimming; a text without a scheme is completed to a web address
    // as a browser's address box does. An address the panel does not show (a malformed host,
    // anything but a web page or the home page) is refused, and the page area says why.
    const QString address =
        typed == HomePageName ? web::HomePageResource : web::CompleteTypedAddress(typed);
    const QUrl url(address);
    if (const web::Refusal refusal = web::RefusalOf(url); refusal != web::Refusal::None) {
        NoticeAbout(typed, RefusedText.arg(typed, RefusalReason(refusal)));
        return;
    }
    if (web::IsHomePageAddress(url)) {
        OpenHomePage(url);
        return;
    }
#ifdef VELMOR_WEB_ENGINE
    OpenWebPage(url);
#else
    // Without the engine, only what the user typed and confirmed leaves the program, and only
    // to the desktop's own browser; the page area says whether it could be handed over.
    const bool handed = QDesktopServices::openUrl(url);
    NoticeAbout(address, (handed ? HandedToBrowserText : NoDefaultBrowserText).arg(address));
#endif
}

void WebPanel::OpenHomePage(const QUrl& url) {
    if (home_->source().isEmpty() ||
        home_->source().adjusted(QUrl::RemoveFragment) != url.adjusted(QUrl::RemoveFragment))
        home_->setSource(url);
    else if (url.hasFragment())
        home_->scrollToAnchor(url.fragment());
    history_.homeShown();
    ShowHistory();
}

void WebPanel::OpenWebPage(const QUrl& url) {
#ifdef VELMOR_WEB_ENGINE
    if (!browserAllowed_) {
        NoticeAbout(url.toString(), RootNoticeText);
        return;
    }
    if (!WebBrowser1()) {
        NoticeAbout(url.toString(),
                    web::ShareOpenGLForEngine() ? NoEngineModuleNoticeText : NoOpenGLNoticeText);
        return;
    }
    history_.pageOpening(url.toString().toStdString(), EngineHistory());
    ShowHistory();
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

void WebPanel::NoticeAbout(const QString& address, const QString& text) {
    history_.noticeShown(address.toStdString(), text.toStdString());
    ShowHistory();
}

void WebPanel::ShowHistory() {
    const Showing showing = history_.showing();
    QString noticeText;
    if (showing == Showing::Notice)
        noticeText = QString::fromStdString(history_.noticeText());
    else if (history_.pageFailed())
        noticeText = failurePage_;
    if (!noticeText.isNull() && !notice_) {
        notice_ = new QLabel(this);
        notice_->setObjectName(QStringLiteral("Notice"));
        // Addresses are the user's or a site's text: never markup.
        notice_->setTextFormat(Qt::PlainText);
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
    if (notice_) {
        if (!noticeText.isNull())
            notice_->setText(noticeText);
        notice_->setVisible(!noticeText.isNull());
    }
    home_->setVisible(showing == Showing::Home);
    if (browser_)
        browser_->setVisible(showing == Showing::Page && noticeText.isNull());
    Text7_->setEditText(QString::fromStdString(history_.address()));
}

web::WebHistory::Engine WebPanel::EngineHistory() const {
    if (!engine_)
        return {};
    return {engine_->historyCount(), engine_->historyIndex()};
}

void WebPanel::TakeStep(web::WebHistory::Step step) {
    using S = web::WebHistory::Step;
    switch (step) {
    case S::None:
        return;
    case S::EngineBack:
        if (engine_)
            engine_->back();
        break;
    case S::EngineForward:
        if (engine_)
            engine_->forward();
        break;
    case S::ShowHome:
    case S::ShowPage:
    case S::ShowNotice:
        break;
    }
    ShowHistory();
}

void WebPanel::Text7_KeyPress(int keyAscii) {
    if (keyAscii == 13)
        Command1_Click();
}

void WebPanel::Command1_Click() {
    Navigate(Text7_->currentText());
}

void WebPanel::Command2_Click() {
    hide();
    emit closeRequested();
}

// Going back or forward past the ends of the history does nothing.
void WebPanel::Command3_Click() {
    TakeStep(history_.back(EngineHistory()));
}

void WebPanel::Command4_Click() {
    TakeStep(history_.forward(EngineHistory()));
}

bool WebPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Text7_ || watched == Text7_->lineEdit()) && event->type() == QEvent::KeyPress) {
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
