#pragma once
// The web page panel, frame farwy: an address box, go / back / forward / close, and the page.
// The built-in home page is shown by a light rich-text view: no browser engine, no network, no
// OpenGL. The browser engine starts the first time a web page (http, https) is asked for and
// then shows the pages; the panel's history runs across both (← from the first web page
// returns to the home page). Pages are held to the address rule (see WebAddressRule.h).
// Where no engine may or can run (as root without the user's consent to an unsandboxed
// engine, or without a usable OpenGL context) a web address shows a short notice instead.
// In a build without the engine, a web address that the user types and confirms is opened in
// the desktop's default browser, and nothing else leaves the panel.

#include <QFrame>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;
namespace velmor {

namespace web {
class EngineBrowser;
}

class WebPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QString AddressCaption = QStringLiteral("地址");
    static inline const QString GoCaption = QStringLiteral("转到");
    static inline const QString BackCaption = QStringLiteral("←");
    static inline const QString ForwardCaption = QStringLiteral("→");
    static inline const QString CloseCaption = QStringLiteral("关闭网页");

    static inline const QString RootNoticeText = QStringLiteral(
        "修改器以 root 权限运行时不显示网页。\n\n"
        "不用 root 也能修改游戏：用 velmor --run -- <游戏命令> 由修改器启动游戏；"
        "或者用运行游戏的同一个用户运行修改器，并把 kernel.yama.ptrace_scope 设为 0。");
    static inline const QString NoOpenGLNoticeText = QStringLiteral(
        "这台电脑的图形环境不能创建 OpenGL 绘图环境，所以无法显示网页。\n\n"
        "修改器的其他功能照常可用。");
    static inline const QString NoEngineModuleNoticeText = QStringLiteral(
        "修改器的网页组件缺失或已损坏，所以无法显示网页。重新安装修改器即可修复。\n\n"
        "修改器的其他功能照常可用。");

    // What the page area shows.
    enum class Showing { Home, Page, Notice };

    WebPanel(const QString& homePageUrl, QWidget* parent);
    ~WebPanel() override;

    QLabel* Label9 = nullptr;
    QComboBox* Text7 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;

    // The light view the built-in home page is shown in.
    QTextBrowser* HomeView() const { return home_; }
    Showing showing() const { return showing_; }

#ifdef VELMOR_WEB_ENGINE
    // WebBrowser1: the browser engine's view (a QWebEngineView, made in the engine's module), made
    // and the engine started on first use. Null when this panel may or can have no browser (then
    // a notice stands in its place).
    QWidget* WebBrowser1();
#endif
    bool hasBrowser() const { return browser_ != nullptr; }
    // Whether the engine may start here at all (not as root without the user's consent).
    bool browserAllowed() const { return browserAllowed_; }
    // The notice shown in place of a web page; null until one was needed.
    QLabel* Notice() const { return notice_; }

    // Loads the home page once, after `window` has painted for the first time (or at once when
    // the panel is opened before that).
    void LoadHomePageAfterFirstPaint(QWidget* window);

    // Called with the character code of each key typed in Text7; 13 (Enter) runs Command1_Click.
    void Text7_KeyPress(int keyAscii);

signals:
    // "关闭网页": the window hides the panel and restores its size.
    void closeRequested();
    // The engine's view is about to join the window; the window may have to re-create its native
    // window for it, once.
    void browserEngineJoining();

public slots:
    void LoadHomePage();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A navigation the user asked for (typed, or a link of the home page).
    void Navigate(const QString& address, bool typed);
    void OpenWebPage(const QUrl& url);
    void ShowHome();
    void ShowPage();
    void ShowNotice(const QString& text);
    void HomeLinkClicked(const QUrl& url);

    QString homePageUrl_;
    QTextBrowser* home_ = nullptr;
    std::unique_ptr<web::EngineBrowser> engine_;
    QWidget* browser_ = nullptr;
    QLabel* notice_ = nullptr;
    Showing showing_ = Showing::Home;
    // What → shows from the home page: the page or notice that ← left.
    Showing forwardOfHome_ = Showing::Home;
    // The engine's history entry of the first page after the home page.
    int firstPageIndex_ = 0;
    bool browserAllowed_ = true;
    // A web home page (a setting) lives in the engine's history, not in the light view.
    bool homeIsWebPage_ = false;
    QWidget* firstPaintOf_ = nullptr;
    bool homePageStarted_ = false;
};

} // namespace velmor
