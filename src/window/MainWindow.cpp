#include "MainWindow.h"

#include "AboutPanel.h"
#include "DiagramPicture.h"
#include "GameStatusMark.h"
#include "NoticeBar.h"
#include "PlayerNotices.h"
#include "UndoControl.h"
#include "attributes/AttributePanel.h"
#include "attributes/TeamSelection.h"
#include "guides/GuidePanels.h"
#include "items/ItemPanel.h"
#include "session/Session.h"
#include "team/TeamPanel.h"
#include "ui/Look.h"
#include "ui/Pictures.h"
#include "web/WebPanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <future>
#include <system_error>

#if defined(VELMOR_X11_TITLE)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace velmor {

using look::Place;
using look::Tw;

namespace {
// The client area the layout is drawn for, in twips; the window manager adds its own frame.
constexpr int ClientWidthTw = 5910;
constexpr int ClientHeightTw = 3630;
constexpr int ClientWebHeightTw = 5630;
constexpr int PanelWidthTw = 4815;
const QString Title = QStringLiteral("Velmor修改器");

// The navigation column: every button at left 4920, 975 x 375 twips, top to bottom. The status
// mark (cmdzw) has no caption and no handler: it shows the game's status and stays disabled.
struct NavRow {
    MainWindow::Nav nav;
    const char* name;
    const char* caption; // UTF-8
    int top;
    void (MainWindow::*handler)();
};
constexpr std::array<NavRow, MainWindow::NavCount> NavTable{{
    {MainWindow::Nav::Items, "cmdwp", "物品修改", 0, &MainWindow::cmdwp_Click},
    {MainWindow::Nav::Attributes, "cmdsx", "屬性修改", 360, &MainWindow::cmdsx_Click},
    {MainWindow::Nav::Team, "cmddw", "隊伍修改", 720, &MainWindow::cmddw_Click},
    {MainWindow::Nav::GameStatus, "cmdzw", "", 1080, nullptr},
    {MainWindow::Nav::Web, "cmdwy", "网页", 1440, &MainWindow::cmdwy_Click},
    {MainWindow::Nav::Pickup, "cmdzw2", "物品拣拾", 1800, &MainWindow::cmdzw2_Click},
    {MainWindow::Nav::Diagram, "cmdbg", "八卦图", 2160, &MainWindow::cmdbg_Click},
    {MainWindow::Nav::Generals, "cmdwj", "武将召回", 2520, &MainWindow::cmdwj_Click},
    {MainWindow::Nav::About, "cmdgy", "关于", 2880, &MainWindow::cmdgy_Click},
    {MainWindow::Nav::Exit, "cmdexit", "", 3240, &MainWindow::cmdexit_Click},
}};
constexpr int NavLeftTw = 4920;
constexpr int NavWidthTw = 975;
constexpr int NavHeightTw = 375;

struct StartPictures {
    QImage about;
    std::vector<QImage> icon;
};

StartPictures DrawStartPictures() {
    return {pictures::AboutImage(), pictures::AppIconImages()};
}

// The team editor as the attribute panel's member buttons see it.
class TeamPanelSelection final : public TeamSelection {
public:
    explicit TeamPanelSelection(TeamPanel* team) : team_(team) {}
    void ReadTeamSlots() override { team_->ReadTeamSlots(); }
    int selectedEntry(int slot) const override { return team_->selectedEntry(slot); }

private:
    TeamPanel* team_;
};

} // namespace

MainWindow::MainWindow(Session& session, const QString& homePageUrl, QWidget* parent, Panels panels)
    : QWidget(parent), session_(session), homePageUrl_(homePageUrl) {
    look::InstallFontSubstitutions();
    // The about page's picture and the icon take a fair part of the time before the first
    // paint and need nothing of the window (no text either): they are drawn on another core
    // while the window is built.
    std::future<StartPictures> startPictures;
    try {
        startPictures = std::async(std::launch::async, DrawStartPictures);
    } catch (const std::system_error&) {
        // No thread to be had: drawn here below.
    }
    setObjectName(QStringLiteral("velmor"));
    setWindowTitle(Title);
    // A fixed size: no maximize button, on either platform.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The status mark's reason shows on hovering it while the game has the focus, too.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    // The page shown at start, then the other panels (buildPanels), all beneath the navigation
    // column, the web panel and the notice: later siblings lie above earlier ones.
    auto* about = new AboutPanel(this, true);
    panels_[static_cast<std::size_t>(Panel::About)] = about;
    Place(about, 240, 120, 4455, 3375);
    undo_ = new UndoControl(session_.link(), session_.holds(), this);
    if (panels == Panels::Now)
        buildPanels();
    buildNavigation();
    if (panels == Panels::Now)
        buildWebPanel();

    notice_ = new NoticeBar(Tw(ClientHeightTw), Tw(PanelWidthTw), this);
    connectSession();
    connectUndo();

    setClientSizeTwips(ClientWidthTw, ClientHeightTw);
    StartPictures drawn = startPictures.valid() ? startPictures.get() : DrawStartPictures();
    about->setPicture(drawn.about);
    if (panels == Panels::Now) {
        setWindowIcon(pictures::AppIcon(drawn.icon));
    } else {
        // The window takes every size of its icon to the X server with it when it is shown;
        // the title bar and the task bar need only the small ones, so the large ones (task
        // switchers) follow right after the first paint.
        std::vector<QImage> small;
        for (const QImage& image : drawn.icon)
            if (image.width() <= 48)
                small.push_back(image);
        setWindowIcon(pictures::AppIcon(small));
        iconAfterFirstPaint_ = std::move(drawn.icon);
        whenFirstPainted(this, [this] { buildPanels(); });
    }
    // Watching the game starts with the window on the screen.
    whenFirstPainted(this, [this] { session_.watchGame(isVisible()); });
    installEventFilter(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildNavigation() {
    for (const NavRow& row : NavTable) {
        auto* b = new QPushButton(QString::fromUtf8(row.caption), this);
        b->setObjectName(QLatin1String(row.name));
        b->setFont(look::SongFont(9, false));
        Place(b, NavLeftTw, row.top, NavWidthTw, NavHeightTw);
        if (row.handler)
            connect(b, &QPushButton::clicked, this, row.handler);
        nav_[static_cast<std::size_t>(row.nav)] = b;
    }
    QPushButton* exit = navButton(Nav::Exit);
    exit->setIcon(pictures::ExitButton());
    exit->setIconSize(QSize(74, 42));
    exit->setToolTip(QStringLiteral("離開"));
    // The status mark shows; it does nothing when clicked.
    statusMark()->setEnabled(false);
    statusmark::Prepare(statusMark());
    showStatus(session_.status());
}

void MainWindow::connectSession() {
    connect(&session_, &Session::refused, this,
            [this](mdlvr::OpenRefusal cause) { refusalNoticed(static_cast<int>(cause)); });
    connect(&session_, &Session::statusChanged, this, &MainWindow::showStatus);
    // The history goes before the notice of the end is shown, which then offers no undo.
    connect(&session_, &Session::gameEnded, undo_, &UndoControl::forget);
    connect(&session_, &Session::gameEnded, this, &MainWindow::gameEnded);
}

void MainWindow::connectUndo() {
    connect(notice_->noticeUndo, &QPushButton::clicked, undo_, &UndoControl::undo);
    connect(undo_, &UndoControl::availableChanged, notice_, &NoticeBar::setUndoOffered);
    connect(undo_, &UndoControl::noticeRequested, this, &MainWindow::ShowNotice);
}

void MainWindow::buildWebPanel() {
    if (webPanel())
        return;
    auto* web = new WebPanel(homePageUrl_, this);
    panels_[static_cast<std::size_t>(Panel::Web)] = web;
    Place(web, 0, 0, 5895, 5655);
    web->hide();
    // Above the navigation column and the panels, beneath the notice.
    if (notice_)
        web->stackUnder(notice_);
    connect(web, &WebPanel::closeRequested, this, &MainWindow::webPanelClosed);

    // The browser engine draws through a Qt Quick widget that the window composes with OpenGL.
    // Until a web page is asked for, the window is a plain one (no OpenGL, a quick start); when
    // the engine joins, Qt re-creates the native window once in the kind the engine needs. The
    // new native window is put back where the old one was.
    connect(web, &WebPanel::browserEngineJoining, this, [this] {
        placeBeforeEngine_ = pos();
        keepPlaceOnNewNativeWindow_ = isVisible();
        // Qt then asks for the new native window at the widget's own position.
        setAttribute(Qt::WA_Moved);
    });
    // The home page loads in the hidden panel once the window is on the screen.
    whenFirstPainted(web, [web] { web->LoadHomePage(); });
}

void MainWindow::buildPanels() {
    if (!iconAfterFirstPaint_.empty()) {
        setWindowIcon(pictures::AppIcon(iconAfterFirstPaint_));
        iconAfterFirstPaint_.clear();
    }
    if (attributePanel())
        return;
    // Built after the navigation column (after the first paint): beneath it, each above the
    // one before, as when built before it.
    struct PanelRow {
        Panel panel;
        int left, top, width, height;
        QWidget* (*make)(MainWindow&);
    };
    static const PanelRow rows[] = {
        {Panel::Diagram, 0, -120, 4830, 3945,
         [](MainWindow& w) -> QWidget* { return new DiagramPicture(&w); }},
        {Panel::Team, 0, 0, 4815, 3615,
         [](MainWindow& w) -> QWidget* { return new TeamPanel(w.session_.link(), &w); }},
        {Panel::Items, 0, 0, 4815, 3615,
         [](MainWindow& w) -> QWidget* { return new ItemPanel(w.session_.link(), &w); }},
        {Panel::Pickup, 0, 0, 4815, 3615,
         [](MainWindow& w) -> QWidget* { return new PickupGuidePanel(&w); }},
        {Panel::Generals, 0, 0, 4935, 3735,
         [](MainWindow& w) -> QWidget* { return new GeneralsGuidePanel(&w); }},
        {Panel::Attributes, 0, 0, 4815, 3615,
         [](MainWindow& w) -> QWidget* {
             return new AttributePanel(w.session_.link(), w.session_.holds(), &w);
         }},
    };
    QPushButton* first = navButton(Nav::Items);
    for (const PanelRow& row : rows) {
        QWidget* panel = row.make(*this);
        Place(panel, row.left, row.top, row.width, row.height);
        if (first)
            panel->stackUnder(first);
        panel->hide();
        panels_[static_cast<std::size_t>(row.panel)] = panel;
        // A panel with something to tell that its caption cannot say asks for a notice.
        if (panel->metaObject()->indexOfSignal("noticeRequested(QString)") >= 0)
            connect(panel, SIGNAL(noticeRequested(QString)), this, SLOT(ShowNotice(QString)));
    }
    // The web panel comes with them (opening it builds them first), so none is built while it
    // covers the rest; built with the window, it comes after the navigation column instead.
    if (first)
        buildWebPanel();

    // The member buttons of the attribute panel read the team back through the team panel;
    // a team list left on the empty entry stops the holds of its slot and the later ones.
    teamSelection_ = std::make_unique<TeamPanelSelection>(teamPanel());
    attributePanel()->setTeamSelection(teamSelection_.get());
    connect(teamPanel(), &TeamPanel::memberHoldsStopped, &session_, &Session::stopMemberHolds,
            Qt::DirectConnection);
    // What each editor's operation overwrote goes to the undo.
    undo_->connectPanels(attributePanel(), itemPanel(), teamPanel());
}

void MainWindow::whenFirstPainted(QObject* context, std::function<void()> step) {
    if (firstPaintDone_) {
        QTimer::singleShot(0, context, std::move(step));
        return;
    }
    connect(this, &MainWindow::firstPainted, context, std::move(step), Qt::SingleShotConnection);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == this && e->type() == QEvent::Paint) {
        // Right after the first paint has reached the screen.
        removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            firstPaintDone_ = true;
            emit firstPainted();
        });
    }
    return QWidget::eventFilter(watched, e);
}

void MainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    fixLegacyTitle();
    if (firstPaintDone_)
        session_.watchGame(true);
}

void MainWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    session_.watchGame(false);
}

void MainWindow::ShowNotice(const QString& text) {
    notice_->showText(text);
}

void MainWindow::refusalNoticed(int cause) {
    if (!refusalsTold_.insert(cause).second)
        return;
    ShowNotice(
        notices::Refusal(static_cast<mdlvr::OpenRefusal>(cause), notices::RefusalFactsHere()));
}

void MainWindow::gameEnded(bool bySignal, int number, bool soon) {
    ShowNotice(notices::GameEnded(bySignal, number, soon, session_.holdsRunning(),
                                  notices::RefusalFactsHere()));
}

void MainWindow::showStatus(const GameStatus& status) {
    statusmark::Show(statusMark(), status, notices::RefusalFactsHere());
}

void MainWindow::setClientSizeTwips(int width, int height) {
    setFixedSize(Tw(width), Tw(height));
}

void MainWindow::Form_Load() {
    show();
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

ItemPanel* MainWindow::itemPanel() const {
    return static_cast<ItemPanel*>(panel(Panel::Items));
}
AttributePanel* MainWindow::attributePanel() const {
    return static_cast<AttributePanel*>(panel(Panel::Attributes));
}
TeamPanel* MainWindow::teamPanel() const {
    return static_cast<TeamPanel*>(panel(Panel::Team));
}
GeneralsGuidePanel* MainWindow::generalsGuide() const {
    return static_cast<GeneralsGuidePanel*>(panel(Panel::Generals));
}
PickupGuidePanel* MainWindow::pickupGuide() const {
    return static_cast<PickupGuidePanel*>(panel(Panel::Pickup));
}
AboutPanel* MainWindow::aboutPanel() const {
    return static_cast<AboutPanel*>(panel(Panel::About));
}
DiagramPicture* MainWindow::diagram() const {
    return static_cast<DiagramPicture*>(panel(Panel::Diagram));
}
WebPanel* MainWindow::webPanel() const {
    return static_cast<WebPanel*>(panel(Panel::Web));
}

void MainWindow::showPanel(Panel shown, bool hideWebPanel) {
    buildPanels();
    for (int i = 0; i < PanelCount; ++i) {
        if (static_cast<Panel>(i) != Panel::Web)
            panels_[static_cast<std::size_t>(i)]->setVisible(static_cast<Panel>(i) == shown);
    }
    if (hideWebPanel)
        webPanel()->hide();
}

void MainWindow::openEditor(Panel editor, const std::function<void()>& read) {
    showPanel(editor);
    read();
    // Said once a run: an editor with nothing in it and no word why would look broken. A
    // refused game has a notice of its own.
    const mdlvr::GameLink& link = session_.link();
    if (!noGameTold_ && link.gameProcess() == 0 && link.lastRefusal() == mdlvr::OpenRefusal::None) {
        noGameTold_ = true;
        ShowNotice(notices::NoGame(notices::RefusalFactsHere()));
    }
}

void MainWindow::cmdwp_Click() {
    openEditor(Panel::Items, [this] { itemPanel()->RefreshInventory(); });
}

void MainWindow::cmdsx_Click() {
    openEditor(Panel::Attributes, [this] { attributePanel()->ReadProtagonistAttributes(); });
}

void MainWindow::cmddw_Click() {
    openEditor(Panel::Team, [this] {
        // The team read-back uses the attach that the protagonist's read makes.
        attributePanel()->ReadProtagonistAttributes();
        teamPanel()->ReadTeamSlots();
    });
}

void MainWindow::cmdwj_Click() {
    showPanel(Panel::Generals);
}
void MainWindow::cmdzw2_Click() {
    showPanel(Panel::Pickup);
}
void MainWindow::cmdbg_Click() {
    showPanel(Panel::Diagram);
}
void MainWindow::cmdgy_Click() {
    showPanel(Panel::About, false);
}

void MainWindow::cmdwy_Click() {
    buildPanels();
    WebPanel* web = webPanel();
    web->show();
    web->raise();
    setCoveredEnabled(false);
    setClientSizeTwips(ClientWidthTw, ClientWebHeightTw);
    // Opened before the window's first paint: the page now rather than an empty panel.
    if (!firstPaintDone_)
        web->LoadHomePage();
}

void MainWindow::webPanelClosed() {
    setCoveredEnabled(true);
    setClientSizeTwips(ClientWidthTw, ClientHeightTw);
}

void MainWindow::setCoveredEnabled(bool enabled) {
    // The web panel covers everything else; what it covers must not take the keyboard either
    // (Tab and Space would otherwise press a hidden navigation button).
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != webPanel() && w != statusMark())
            w->setEnabled(enabled);
    }
}

bool MainWindow::event(QEvent* e) {
    if (e->type() == QEvent::WinIdChange) {
        fixLegacyTitle();
        if (keepPlaceOnNewNativeWindow_) {
            keepPlaceOnNewNativeWindow_ = false;
            // After the window manager has taken the new window in.
            QTimer::singleShot(0, this, [this] {
                if (pos() != placeBeforeEngine_)
                    move(placeBeforeEngine_);
            });
        }
    }
    return QWidget::event(e);
}

void MainWindow::fixLegacyTitle() {
#if defined(VELMOR_X11_TITLE)
    // Only Qt's own X11 platform (the offscreen one answers the same question differently).
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        !testAttribute(Qt::WA_WState_Created))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const char utf8[] = "UTF8_STRING";
    xcb_intern_atom_reply_t* type =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof utf8 - 1, utf8), nullptr);
    if (!type)
        return;
    const QByteArray title = windowTitle().toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()),
                        XCB_ATOM_WM_NAME, type->atom, 8, static_cast<std::uint32_t>(title.size()),
                        title.constData());
    std::free(type);
    xcb_flush(c);
#endif
}

void MainWindow::cmdexit_Click() {
    close();
}

} // namespace velmor
