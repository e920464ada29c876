#pragma once
// The window velmor: the navigation column on the right and one panel at a time beside it. A
// view of the run's Session: the panels edit the game through its link, the status mark shows
// its look at the game, and its notices (a refusal, the game's end) come up over the panels.

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QPushButton;

namespace velmor {

class AttributePanel;
class ItemPanel;
class TeamPanel;
class GeneralsGuidePanel;
class PickupGuidePanel;
class AboutPanel;
class DiagramPicture;
class WebPanel;
class NoticeBar;
class UndoControl;
class Session;
class TeamSelection;
struct GameStatus;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // When the panels are built: all at once (as tests want them), or only the one shown at
    // start, the others right after the window's first paint (the program: a quicker start),
    // or on the first click that needs them, whichever comes first.
    enum class Panels { Now, AfterFirstPaint };
    // The navigation column, top to bottom (cmdwp … cmdexit); GameStatus is cmdzw.
    enum class Nav {
        Items,
        Attributes,
        Team,
        GameStatus,
        Web,
        Pickup,
        Diagram,
        Generals,
        About,
        Exit
    };
    static constexpr int NavCount = 10;

    MainWindow(Session& session, const QString& homePageUrl, QWidget* parent = nullptr,
               Panels panels = Panels::Now);
    ~MainWindow() override;

    // Fixes the client area's size in twips; the outer size is whatever the window manager's
    // frame adds to it.
    void setClientSizeTwips(int width, int height);

    // Shows the window and starts what must not delay its first paint.
    void Form_Load();

    // The start's one staging: runs `step` once, right after the window's first paint has
    // reached the screen, or (queued) at once when that is past. Dropped with `context`.
    void whenFirstPainted(QObject* context, std::function<void()> step);
    bool firstPaintDone() const { return firstPaintDone_; }

    // Brings the window to the front (another start of Velmor asked for it).
    void bringToFront();

    // The navigation buttons; navButton(Nav::GameStatus) is the status mark cmdzw.
    QPushButton* navButton(Nav which) const { return nav_.at(static_cast<std::size_t>(which)); }
    QPushButton* statusMark() const { return navButton(Nav::GameStatus); }

    // The panels (null until built: see Panels).
    ItemPanel* itemPanel() const;              // faewp
    AttributePanel* attributePanel() const;    // faesx
    TeamPanel* teamPanel() const;              // faedw
    GeneralsGuidePanel* generalsGuide() const; // faewj
    PickupGuidePanel* pickupGuide() const;     // farwpjsh
    AboutPanel* aboutPanel() const;            // faegy
    DiagramPicture* diagram() const;           // Image3
    WebPanel* webPanel() const;                // farwy
    // What happened that a caption cannot say, over the bottom of the panel area.
    NoticeBar* noticeBar() const { return notice_; }
    // The undo of the editors' writes: the notice's 撤销 and Ctrl+Alt+Z run it.
    UndoControl* undo() const { return undo_; }
    Session& session() const { return session_; }

public slots:
    // Shows a notice in the window (one shown before is replaced). Every panel's
    // noticeRequested(QString) is connected to it.
    void ShowNotice(const QString& text);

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

signals:
    // Right after the first paint has reached the screen (whenFirstPainted is the way to join).
    void firstPainted();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // Builds the panels not built yet (each hidden), the web panel with them, and gives the
    // icon its large sizes; nothing when all is there.
    void buildPanels();

private:
    // The panels beside the navigation column in the navigation table's order, the web panel
    // last.
    enum class Panel { Items, Attributes, Team, Generals, About, Diagram, Pickup, Web };
    static constexpr int PanelCount = 8;
    QWidget* panel(Panel p) const { return panels_.at(static_cast<std::size_t>(p)); }

    // Sets the panels' visibility in the navigation order: exactly `shown` is visible.
    void showPanel(Panel shown, bool hideWebPanel = true);
    // An editor's navigation: its panel shown, its read, then (once a run) how to start the game
    // when there was none.
    void openEditor(Panel editor, const std::function<void()>& read);
    void buildNavigation();
    // The web panel, hidden, above the rest but the notice; it loads the home page once the
    // window is on the screen.
    void buildWebPanel();
    // Enables or disables everything the web panel covers (the status mark stays disabled).
    void setCoveredEnabled(bool enabled);
    void connectSession();
    void connectUndo();
    // The status mark's text, mark, tooltip and accessible name for `status`.
    void showStatus(const GameStatus& status);
    // Tells the player why an attach was refused although the game's window was found: once
    // per cause and run, so a hold or a repeated click does not bring it back each time.
    void refusalNoticed(int cause);
    void gameEnded(bool bySignal, int number, bool soon);
    // X11 keeps a second, older title (WM_NAME) that Qt writes in the locale's encoding, which
    // garbles the Chinese under LANG=C: it is written as UTF-8 here.
    void fixLegacyTitle();

    Session& session_;
    QString homePageUrl_;
    std::array<QPushButton*, NavCount> nav_{};
    std::array<QWidget*, PanelCount> panels_{};
    NoticeBar* notice_ = nullptr;
    UndoControl* undo_ = nullptr;
    std::unique_ptr<TeamSelection> teamSelection_;
    bool firstPaintDone_ = false;
    bool noGameTold_ = false;
    // The icon's images, every size, set once the first paint is on the screen.
    std::vector<QImage> iconAfterFirstPaint_;
    QPoint placeBeforeEngine_;
    bool keepPlaceOnNewNativeWindow_ = false;
    std::set<int> refusalsTold_;
};

} // namespace velmor
