#pragma once
// The generals recall guide (faewj): four faction buttons above the guide box Text1, and the four
// hidden boxes Text3–Text6 that store the texts the buttons copy into it.

#include <QFrame>

class QPlainTextEdit;
class QPushButton;

namespace velmor {

class GeneralsGuidePanel : public QFrame {
    Q_OBJECT
public:
    explicit GeneralsGuidePanel(QWidget* parent);

    QPushButton* cmdwei = nullptr;
    QPushButton* cmdshu = nullptr;
    QPushButton* cmdwu = nullptr;
    QPushButton* cmdqita = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QPlainTextEdit* Text4 = nullptr;
    QPlainTextEdit* Text5 = nullptr;
    QPlainTextEdit* Text6 = nullptr;

public slots:
    void cmdwei_Click();
    void cmdshu_Click();
    void cmdwu_Click();
    void cmdqita_Click();

private:
    QPushButton* factionButton(const char* name, const QString& caption, int left);
    QPlainTextEdit* storeBox(const char* name, const QString& text, int left);
    // Replaces the whole of Text1 with the store's text; typing in Text1 is lost.
    void showGuide(const QPlainTextEdit* store);
};

} // namespace velmor
