#pragma once
// The window velmor: the navigation column on the right and one panel at a time beside it.

#include "link/ProcessBackend.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <array>
#include <set>
#include <vector>

class QPushButton;

namespace mdlvr {
class GameLink;
}

namespace velmor {

class AttributePanel;
class Holds;
class ItemPanel;
class TeamPanel;
class GeneralsGuidePanel;
class PickupGuidePanel;
class AboutPanel;
class DiagramPicture;
class WebPanel;
class NoticeBar;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // When the panels are built: all at once (as tests want them), or only the one shown at
    // start, the others right after the window's first paint (the program: a quicker start),
    // or on the first click that needs them, whichever comes first.
    enum class Panels { Now, AfterFirstPaint };
    MainWindow(mdlvr::GameLink& link, const QString& homePageUrl, QWidget* parent = nullptr,
               Panels panels = Panels::Now);
    ~MainWindow() override;

    // Fixes the client area's size in twips; the outer size is whatever the window manager's
    // frame adds to it.
    void setClientSizeTwips(int width, int height);

    // Shows the window and starts what must not delay its first paint.
    void Form_Load();

    // The navigation column, top to bottom.
    QPushButton* cmdwp = nullptr;
    QPushButton* cmdsx = nullptr;
    QPushButton* cmddw = nullptr;
    QPushButton* cmdzw = nullptr;
    QPushButton* cmdwy = nullptr;
    QPushButton* cmdzw2 = nullptr;
    QPushButton* cmdbg = nullptr;
    QPushButton* cmdwj = nullptr;
    QPushButton* cmdgy = nullptr;
    QPushButton* cmdexit = nullptr;

    // The holds the attribute panel's saves start, the team panel and the global keys stop.
    Holds* holds = nullptr;

    // The panels.
    ItemPanel* faewp = nullptr;
    AttributePanel* faesx = nullptr;
    TeamPanel* faedw = nullptr;
    GeneralsGuidePanel* faewj = nullptr;
    PickupGuidePanel* farwpjsh = nullptr;
    AboutPanel* faegy = nullptr;
    DiagramPicture* Image3 = nullptr;
    WebPanel* farwy = nullptr;

    // What happened that a caption cannot say, over the bottom of the panel area.
    NoticeBar* notice = nullptr;
    // Shows a notice in the window (one shown before is replaced).
    void ShowNotice(const QString& text);

public slots:
    void cmdwp_Click();
    void cmdsx_Click();
    void cmddw_Click();
    void cmdwy_Click();
    void cmdzw2_Click();
    void cmdbg_Click();
    void cmdwj_Click();
    void cmdgy_Click();
    void cmdexit_Click();
    void webPanelClosed();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Builds the panels not built yet (each hidden), the web panel with them, and gives the
    // icon its large sizes; nothing when all is there.
    void buildPanels();

private:
    // Sets the panels' visibility in the navigation order: exactly `shown` is visible.
    void showPanel(QWidget* shown, bool hideWebPanel = true);
    QPushButton* navButton(const char* name, const QString& caption, int top);
    // The web panel, hidden, above the rest but the notice; it loads the home page once the
    // window is on the screen.
    void buildWebPanel();
    // The panels beside the navigation column, in the navigation order.
    std::array<QWidget*, 7> panels() const;
    // Enables or disables everything the web panel covers (the placeholder stays disabled).
    void setCoveredEnabled(bool enabled);

    // Tells the player why an attach was refused although the game's window was found: once
    // per cause and run, so a hold or a repeated click does not bring it back each time.
    void refusalNoticed(mdlvr::OpenRefusal cause);

    mdlvr::GameLink& link_;
    QString homePageUrl_;
    bool formLoaded_ = false;
    // The icon's images, every size, set once the first paint is on the screen.
    std::vector<QImage> iconAfterFirstPaint_;
    QPoint placeBeforeEngine_;
    bool keepPlaceOnNewNativeWindow_ = false;
    std::set<mdlvr::OpenRefusal> refusalsTold_;
};

} // namespace velmor
