#pragma once
// The web page panel, frame farwy: an address box, go / back / forward / close, and the page.
// The built-in home page is shown by a light rich-text view: no browser engine, no network, no
// OpenGL. The browser engine starts the first time a web page (http, https) is asked for and
// then shows the pages; the panel's history runs across both (← from the first web page
// returns to the home page). Pages are held to the address rule (see WebAddressRule.h).
// Where no engine may or can run (as root without the user's consent to an unsandboxed
// engine, or without a usable OpenGL context) a web address shows a short notice instead.
// In a build without the engine, a web address that the user types and confirms is opened in
// the desktop's default browser (the page area says whether it could be), and nothing else
// leaves the panel. An address refused, or a page that cannot be reached, is answered in the
// page area in the program's own words. The history across all of these is web::WebHistory;
// the panel only shows it, and the address box says where it is.

#include "WebHistory.h"

#include <QFrame>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;
namespace velmor {

namespace web {
class EngineBrowser;
enum class PageFailure;
enum class Refusal;
} // namespace web

class WebPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QString AddressCaption = QStringLiteral("地址");
    static inline const QString GoCaption = QStringLiteral("转到");
    static inline const QString BackCaption = QStringLiteral("←");
    static inline const QString ForwardCaption = QStringLiteral("→");
    static inline const QString CloseCaption = QStringLiteral("关闭网页");
    // What the address box says while the built-in home page is shown; typed and confirmed, it
    // goes to the home page.
    static inline const QString HomePageName = QStringLiteral("Velmor 首页");

    static inline const QString RootNoticeText = QStringLiteral(
        "修改器以 root 权限运行时不显示网页。\n\n"
        "不用 root 也能修改游戏：用 velmor --run -- <游戏命令> 由修改器启动游戏；"
        "或者用运行游戏的同一个用户运行修改器，并把 kernel.yama.ptrace_scope 设为 0。");
    static inline const QString NoOpenGLNoticeText =
        QStringLiteral("这台电脑的图形环境不能创建 OpenGL 绘图环境，所以无法显示网页。\n\n"
                       "修改器的其他功能照常可用。");
    static inline const QString NoEngineModuleNoticeText = QStringLiteral(
        "修改器的网页组件缺失或已损坏，所以无法显示网页。重新安装修改器即可修复。\n\n"
        "修改器的其他功能照常可用。");

    // The build without the engine: %1 is the address.
    static inline const QString HandedToBrowserText =
        QStringLiteral("已把这个网址交给默认浏览器打开：\n\n%1\n\n"
                       "这个版本的修改器不在窗口里显示网页，请到浏览器的窗口里查看。");
    static inline const QString NoDefaultBrowserText =
        QStringLiteral("没能把这个网址交给默认浏览器：\n\n%1\n\n"
                       "这台电脑也许没有设定默认浏览器。可以把网址复制到浏览器里打开。");

    // A refused address: %1 the address as typed, %2 the reason.
    static inline const QString RefusedText = QStringLiteral("没有打开这个地址：\n\n%1\n\n%2");
    static inline const QString EmptyAddressReason =
        QStringLiteral("地址栏是空的。请输入网址，例如 https://example.com/");
    static inline const QString NotAnAddressReason =
        QStringLiteral("这不是有效的网址。网址的样子是 https://example.com/");
    static inline const QString LocalFileReason =
        QStringLiteral("修改器不打开本机或网络上的文件，只显示 http 和 https 网页。");
    static inline const QString ScriptOrDataReason =
        QStringLiteral("修改器不执行写在地址里的脚本或数据，只显示 http 和 https 网页。");
    static inline const QString EnginePageReason =
        QStringLiteral("修改器不打开浏览器的内部页面，只显示 http 和 https 网页和本机的首页。");
    static inline const QString OtherProgramReason =
        QStringLiteral("这种地址要交给别的程序打开，修改器不这样做，只显示 http 和 https 网页。");
    static QString RefusalReason(web::Refusal refusal);

    // A page that could not be loaded, in place of the engine's error page: %1 the address.
    static inline const QString UnreachablePageText =
        QStringLiteral("无法打开这个网页：\n\n%1\n\n"
                       "网络或这个网站现在无法访问。请检查网络连接和网址是否正确，稍后再试。");
    static inline const QString UnsafeRedirectPageText =
        QStringLiteral("没有打开这个网页：\n\n%1\n\n"
                       "这个网站把浏览器转向了修改器不打开的地址（本机文件、写在地址里的数据或浏览"
                       "器的内部页面）。");
    static inline const QString CertificatePageText =
        QStringLiteral("没有打开这个网页：\n\n%1\n\n这个网站的安全证书无效，连接并不安全。");
    static QString FailurePageText(web::PageFailure failure);

    // What the page area shows.
    using Showing = web::WebHistory::Showing;

    WebPanel(const QString& homePageUrl, QWidget* parent);
    ~WebPanel() override;

    // Label9, Text7 and the buttons Command1 (转到), Command3 (←), Command4 (→), Command2
    // (关闭网页).
    QLabel* addressLabel() const { return Label9_; }
    QComboBox* addressBox() const { return Text7_; }
    QPushButton* goButton() const { return buttons_[Go]; }
    QPushButton* backButton() const { return buttons_[Back]; }
    QPushButton* forwardButton() const { return buttons_[Forward]; }
    QPushButton* closeButton() const { return buttons_[Close]; }

    // The light view the built-in home page is shown in.
    QTextBrowser* HomeView() const { return home_; }
    Showing showing() const { return history_.showing(); }

#ifdef VELMOR_WEB_ENGINE
    // WebBrowser1: the browser engine's view (a QWebEngineView, made in the engine's module), made
    // and the engine started on first use. Null when this panel may or can have no browser (then
    // a notice stands in its place).
    QWidget* WebBrowser1();
#endif
    bool hasBrowser() const {
        return browser_ != nullptr;
    }
    // Whether the engine may start here at all (not as root without the user's consent).
    bool browserAllowed() const {
        return browserAllowed_;
    }
    // The panel's own page in the page area (a notice, or the page shown for one that could not
    // be loaded); null until one was needed.
    QLabel* Notice() const {
        return notice_;
    }

    // Loads the home page once, after `window` has painted for the first time (or at once when
    // the panel is opened before that). A window that stages its own first paint calls
    // LoadHomePage() itself instead.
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
    // Shows (or starts loading) the home page; once, later calls do nothing.
    void LoadHomePage();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum ButtonRole { Go, Back, Forward, Close, ButtonCount };

    // A navigation the user typed and confirmed.
    void Navigate(const QString& typed);
    void OpenWebPage(const QUrl& url);
    void OpenHomePage(const QUrl& url);
    void HomeLinkClicked(const QUrl& url);
    void NoticeAbout(const QString& address, const QString& text);
    // Shows what the history says: the page area's one view, and the address box.
    void ShowHistory();
    void TakeStep(web::WebHistory::Step step);
    web::WebHistory::Engine EngineHistory() const;

    QString homePageUrl_;
    web::WebHistory history_;
    QLabel* Label9_ = nullptr;
    QComboBox* Text7_ = nullptr;
    std::array<QPushButton*, ButtonCount> buttons_{};
    QTextBrowser* home_ = nullptr;
    std::unique_ptr<web::EngineBrowser> engine_;
    QWidget* browser_ = nullptr;
    QLabel* notice_ = nullptr;
    // What the page area shows for a page the engine could not load.
    QString failurePage_;
    bool browserAllowed_ = true;
    QWidget* firstPaintOf_ = nullptr;
    bool homePageStarted_ = false;
};

} // namespace velmor
