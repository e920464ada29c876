#include "MainWindow.h"

#include "AboutPanel.h"
#include "DiagramPicture.h"
#include "NoticeBar.h"
#include "PlayerNotices.h"

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "guides/GuidePanels.h"
#include "items/ItemPanel.h"
#include "ui/Look.h"
#include "ui/Pictures.h"
#include "team/TeamPanel.h"
#include "web/WebPanel.h"
#include "link/GameLink.h"

#include <QPushButton>
#include <QEvent>
#include <QImage>
#include <QTimer>

#include <future>
#include <system_error>

namespace velmor {

using look::Place;
using look::Tw;

namespace {
// The client area the layout is drawn for, in twips; the window manager adds its own frame.
constexpr int ClientWidthTw = 5910;
constexpr int ClientHeightTw = 3630;
constexpr int ClientWebHeightTw = 5630;
constexpr int PanelWidthTw = 4815;

struct StartPictures {
    QImage about;
    std::vector<QImage> icon;
};

StartPictures DrawStartPictures() { return {pictures::AboutImage(), pictures::AppIconImages()}; }

} // namespace

MainWindow::MainWindow(mdlvr::GameLink& link, const QString& homePageUrl, QWidget* parent,
                       Panels panels)
    : QWidget(parent), link_(link) {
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
    setWindowTitle(QStringLiteral("Velmor修改器"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    // The page shown at start, then the other panels (buildPanels), all beneath the navigation
    // column, the web panel and the notice: later siblings lie above earlier ones.
    faegy = new AboutPanel(this, true);
    Place(faegy, 240, 120, 4455, 3375);
    holds = new Holds(link_, Holds::TickMs, Holds::StopMs, this);
    if (panels == Panels::Now)
        buildPanels();

    cmdwp = navButton("cmdwp", QStringLiteral("物品修改"), 0);
    cmdsx = navButton("cmdsx", QStringLiteral("屬性修改"), 360);
    cmddw = navButton("cmddw", QStringLiteral("隊伍修改"), 720);
    cmdzw = navButton("cmdzw", QString(), 1080);
    cmdzw->setEnabled(false);
    cmdwy = navButton("cmdwy", QStringLiteral("网页"), 1440);
    cmdzw2 = navButton("cmdzw2", QStringLiteral("物品拣拾"), 1800);
    cmdbg = navButton("cmdbg", QStringLiteral("八卦图"), 2160);
    cmdwj = navButton("cmdwj", QStringLiteral("武将召回"), 2520);
    cmdgy = navButton("cmdgy", QStringLiteral("关于"), 2880);
    cmdexit = navButton("cmdexit", QString(), 3240);
    cmdexit->setIcon(pictures::ExitButton());
    cmdexit->setIconSize(QSize(74, 42));
    cmdexit->setToolTip(QStringLiteral("離開"));

    homePageUrl_ = homePageUrl;
    if (panels == Panels::Now)
        buildWebPanel();

    connect(cmdwp, &QPushButton::clicked, this, &MainWindow::cmdwp_Click);
    connect(cmdsx, &QPushButton::clicked, this, &MainWindow::cmdsx_Click);
    connect(cmddw, &QPushButton::clicked, this, &MainWindow::cmddw_Click);
    connect(cmdwy, &QPushButton::clicked, this, &MainWindow::cmdwy_Click);
    connect(cmdzw2, &QPushButton::clicked, this, &MainWindow::cmdzw2_Click);
    connect(cmdbg, &QPushButton::clicked, this, &MainWindow::cmdbg_Click);
    connect(cmdwj, &QPushButton::clicked, this, &MainWindow::cmdwj_Click);
    connect(cmdgy, &QPushButton::clicked, this, &MainWindow::cmdgy_Click);
    connect(cmdexit, &QPushButton::clicked, this, &MainWindow::cmdexit_Click);

    notice = new NoticeBar(Tw(ClientHeightTw), Tw(PanelWidthTw), this);
    link_.setRefusalWatcher([this](mdlvr::OpenRefusal cause) { refusalNoticed(cause); });

    setClientSizeTwips(ClientWidthTw, ClientHeightTw);
    StartPictures drawn = startPictures.valid() ? startPictures.get() : DrawStartPictures();
    faegy->setPicture(drawn.about);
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
    }
}

void MainWindow::buildWebPanel() {
    if (farwy)
        return;
    farwy = new WebPanel(homePageUrl_, this);
    Place(farwy, 0, 0, 5895, 5655);
    farwy->hide();
    // Above the navigation column and the panels, beneath the notice.
    if (notice)
        farwy->stackUnder(notice);
    connect(farwy, &WebPanel::closeRequested, this, &MainWindow::webPanelClosed);

    // The browser engine draws through a Qt Quick widget that the window composes with OpenGL.
    // Until a web page is asked for, the window is a plain one (no OpenGL, a quick start); when
    // the engine joins, Qt re-creates the native window once in the kind the engine needs. The
    // new native window is put back where the old one was.
    connect(farwy, &WebPanel::browserEngineJoining, this, [this] {
        placeBeforeEngine_ = pos();
        keepPlaceOnNewNativeWindow_ = isVisible();
        // Qt then asks for the new native window at the widget's own position.
        setAttribute(Qt::WA_Moved);
    });
    if (formLoaded_)
        farwy->LoadHomePageAfterFirstPaint(this);
}

void MainWindow::buildPanels() {
    if (!iconAfterFirstPaint_.empty()) {
        setWindowIcon(pictures::AppIcon(iconAfterFirstPaint_));
        iconAfterFirstPaint_.clear();
    }
    if (faesx)
        return;
    // Built after the navigation column (after the first paint): beneath it, each above the
    // one before, as when built before it.
    const auto add = [this](QWidget* panel, int left, int top, int width, int height) {
        Place(panel, left, top, width, height);
        if (cmdwp)
            panel->stackUnder(cmdwp);
        panel->hide();
    };
    Image3 = new DiagramPicture(this);
    add(Image3, 0, -120, 4830, 3945);
    faedw = new TeamPanel(link_, this);
    add(faedw, 0, 0, 4815, 3615);
    faewp = new ItemPanel(link_, this);
    connect(faewp, &ItemPanel::noticeRequested, this, &MainWindow::ShowNotice);
    add(faewp, 0, 0, 4815, 3615);
    farwpjsh = new PickupGuidePanel(this);
    add(farwpjsh, 0, 0, 4815, 3615);
    faewj = new GeneralsGuidePanel(this);
    add(faewj, 0, 0, 4935, 3735);
    faesx = new AttributePanel(link_, *holds, this);
    add(faesx, 0, 0, 4815, 3615);
    // The web panel comes with them (opening it builds them first), so none is built while it
    // covers the rest; built with the window, it comes after the navigation column instead.
    if (cmdwp)
        buildWebPanel();

    // The member buttons of the attribute panel read the team back through the team panel;
    // a team list left on the empty entry stops the holds of its slot and the later ones.
    faesx->setTeamLink([this] { faedw->ReadTeamSlots(); },
                       [this](int slot) { return faedw->selectedEntry(slot); });
    connect(faedw, &TeamPanel::memberHoldsStopped, holds, &Holds::StopMemberHoldTicks,
            Qt::DirectConnection);
    connect(faesx, &AttributePanel::noticeRequested, this, &MainWindow::ShowNotice);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == this && e->type() == QEvent::Paint) {
        // Right after the first paint has reached the screen.
        removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::buildPanels);
    }
    return QWidget::eventFilter(watched, e);
}

MainWindow::~MainWindow() {
    link_.setRefusalWatcher({});
}

void MainWindow::ShowNotice(const QString& text) {
    notice->showText(text);
}

void MainWindow::refusalNoticed(mdlvr::OpenRefusal cause) {
    if (!refusalsTold_.insert(cause).second)
        return;
    ShowNotice(notices::Refusal(cause, notices::RefusalFactsHere()));
}

QPushButton* MainWindow::navButton(const char* name, const QString& caption, int top) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setFont(look::SongFont(9, false));
    Place(b, 4920, top, 975, 375);
    return b;
}

void MainWindow::setClientSizeTwips(int width, int height) {
    setFixedSize(Tw(width), Tw(height));
}

void MainWindow::Form_Load() {
    // The home page loads in the hidden web panel once the window is on the screen; a web
    // panel built later loads it then.
    formLoaded_ = true;
    if (farwy)
        farwy->LoadHomePageAfterFirstPaint(this);
    if (!faesx)
        installEventFilter(this);
    show();
}

std::array<QWidget*, 7> MainWindow::panels() const {
    return {faewp, faesx, faedw, faewj, faegy, Image3, farwpjsh};
}

void MainWindow::showPanel(QWidget* shown, bool hideWebPanel) {
    buildPanels();
    for (QWidget* w : panels())
        w->setVisible(w == shown);
    if (hideWebPanel)
        farwy->hide();
}

void MainWindow::cmdwp_Click() {
    buildPanels();
    showPanel(faewp);
    faewp->RefreshInventory();
}

void MainWindow::cmdsx_Click() {
    buildPanels();
    showPanel(faesx);
    faesx->ReadProtagonistAttributes();
}

void MainWindow::cmddw_Click() {
    buildPanels();
    showPanel(faedw);
    // The team read-back uses the attach that the protagonist's read makes.
    faesx->ReadProtagonistAttributes();
    faedw->ReadTeamSlots();
}

void MainWindow::cmdwj_Click() {
    buildPanels();
    showPanel(faewj);
}
void MainWindow::cmdzw2_Click() {
    buildPanels();
    showPanel(farwpjsh);
}
void MainWindow::cmdbg_Click() {
    buildPanels();
    showPanel(Image3);
}
void MainWindow::cmdgy_Click() {
    showPanel(faegy, false);
}

void MainWindow::cmdwy_Click() {
    buildPanels();
    farwy->show();
    farwy->raise();
    setCoveredEnabled(false);
    setClientSizeTwips(ClientWidthTw, ClientWebHeightTw);
}

void MainWindow::webPanelClosed() {
    setCoveredEnabled(true);
    setClientSizeTwips(ClientWidthTw, ClientHeightTw);
}

void MainWindow::setCoveredEnabled(bool enabled) {
    // The web panel covers everything else; what it covers must not take the keyboard either
    // (Tab and Space would otherwise press a hidden navigation button).
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != farwy && w != cmdzw)
            w->setEnabled(enabled);
    }
}

bool MainWindow::event(QEvent* e) {
    if (e->type() == QEvent::WinIdChange && keepPlaceOnNewNativeWindow_) {
        keepPlaceOnNewNativeWindow_ = false;
        // After the window manager has taken the new window in.
        QTimer::singleShot(0, this, [this] {
            if (pos() != placeBeforeEngine_)
                move(placeBeforeEngine_);
        });
    }
    return QWidget::event(e);
}

void MainWindow::cmdexit_Click() {
    close();
}

} // namespace velmor
