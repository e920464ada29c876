#pragma once
// The web page panel, frame farwy: an address box, go / back / forward / close, a browser.

#include <QFrame>

class QPushButton;

namespace velmor {

class WebPanel : public QFrame {
    Q_OBJECT
public:
    WebPanel(const QString& homePageUrl, QWidget* parent);

    QPushButton* Command2 = nullptr;

signals:
    // "关闭网页": the window hides the panel and restores its size.
    void closeRequested();

private slots:
    void Command2_Click();
};

} // namespace velmor
