#pragma once
// The web page panel, frame farwy: an address box, go / back / forward / close, a browser.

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
    QWebEngineView* WebBrowser1();
    bool hasBrowser() const { return browser_ != nullptr; }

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
    QWidget* firstPaintOf_ = nullptr;
    bool homePageStarted_ = false;
};

} // namespace velmor
