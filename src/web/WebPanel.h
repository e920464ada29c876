#pragma once
// The web page panel, frame farwy: an address box, go / back / forward / close, a browser.
// The browser shows web pages and the built-in home page only (see WebAddressRule.h); run as
// root without the user's consent to an unsandboxed engine, the panel has no browser and shows
// a short notice in its place.

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;
class QWebEngineView;

namespace velmor {

class WebPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QString AddressCaption = QStringLiteral("地址");
    static inline const QString GoCaption = QStringLiteral("转到");
    static inline const QString BackCaption = QStringLiteral("←");
    static inline const QString ForwardCaption = QStringLiteral("→");
    static inline const QString CloseCaption = QStringLiteral("关闭网页");

    WebPanel(const QString& homePageUrl, QWidget* parent);

    QLabel* Label9 = nullptr;
    QComboBox* Text7 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;

    // WebBrowser1, created on first use: starting the browser engine costs a few hundred
    // milliseconds, which must not stand between the program's start and its first paint.
    // Null when this panel may have no browser (then the notice stands in its place).
    QWebEngineView* WebBrowser1();
    bool hasBrowser() const { return browser_ != nullptr; }
    bool browserAllowed() const { return browserAllowed_; }
    // The notice shown instead of pages; null while a browser is allowed.
    QLabel* RootNotice() const { return notice_; }
    static inline const QString RootNoticeText = QStringLiteral(
        "修改器以 root 权限运行时不显示网页。\n\n"
        "不用 root 也能修改游戏：用 velmor --run -- <游戏命令> 由修改器启动游戏；"
        "或者用运行游戏的同一个用户运行修改器，并把 kernel.yama.ptrace_scope 设为 0。");

    // Starts loading the home page once, after `window` has painted for the first time (or at
    // once when the panel is opened before that).
    void LoadHomePageAfterFirstPaint(QWidget* window);

    // Called with the character code of each key typed in Text7; 13 (Enter) runs Command1_Click.
    void Text7_KeyPress(int keyAscii);

signals:
    // "关闭网页": the window hides the panel and restores its size.
    void closeRequested();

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
    void Navigate(const QString& address);

    QString homePageUrl_;
    QWebEngineView* browser_ = nullptr;
    QLabel* notice_ = nullptr;
    bool browserAllowed_ = true;
    QWidget* firstPaintOf_ = nullptr;
    bool homePageStarted_ = false;
};

} // namespace velmor
