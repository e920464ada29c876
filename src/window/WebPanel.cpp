#include "WebPanel.h"

#include "Look.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>

#ifndef _WIN32
#include <unistd.h>
#endif

// The built-in home page lives in this library's resources; a static library's resources
// have to be pulled in by name.
static void InitWebResources() { Q_INIT_RESOURCE(web); }

namespace velmor {

using look::Place;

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
}

QWebEngineView* WebPanel::WebBrowser1() {
    if (!browser_) {
#ifndef _WIN32
        // The engine refuses to start as root unless its sandbox is off; a normal user keeps
        // it. Checked here as well as at program start, for every host of the panel.
        if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
        browser_ = new QWebEngineView(this);
        browser_->setObjectName(QStringLiteral("WebBrowser1"));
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
    // Exactly the text given: no trimming, no scheme guessed. The engine would replace the
    // page with a blank one for an address it cannot use (no scheme, a malformed host); such
    // a navigation is refused instead and the current page stays. An address that is well
    // formed but cannot be reached shows the engine's own error page.
    const QUrl url(address);
    if (!url.isValid() || url.isRelative())
        return;
    WebBrowser1()->load(url);
}

void WebPanel::Text7_KeyPress(int keyAscii) {
    if (keyAscii == 13)
        Command1_Click();
}

void WebPanel::Command1_Click() { Navigate(Text7->currentText()); }

void WebPanel::Command2_Click() {
    hide();
    emit closeRequested();
}

// Going back or forward past the ends of the history does nothing.
void WebPanel::Command3_Click() { WebBrowser1()->back(); }
void WebPanel::Command4_Click() { WebBrowser1()->forward(); }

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
