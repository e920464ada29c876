#pragma once
// The generals recall guide (faewj): four faction buttons above the guide box Text1, and the four
// hidden boxes Text3–Text6 that store the texts the buttons copy into it.

#include "GuideTexts.h"

#include <QFrame>
#include <array>

class QPlainTextEdit;
class QPushButton;

namespace velmor {

class GeneralsGuidePanel : public QFrame {
    Q_OBJECT
public:
    // The factions in the order of their buttons: Wei, Shu, Wu, Others.
    static constexpr std::array<guides::GuideText, 4> Factions = {
        guides::GuideText::Wei, guides::GuideText::Shu, guides::GuideText::Wu,
        guides::GuideText::Others};

    explicit GeneralsGuidePanel(QWidget* parent);

    // cmdwei, cmdshu, cmdwu, cmdqita.
    QPushButton* factionButton(guides::GuideText faction) const {
        return factionButtons_.at(index(faction));
    }
    // Text1, the box the guides are shown in.
    QPlainTextEdit* guideBox() const { return Text1_; }
    // Text3, Text4, Text5, Text6: the hidden stores of the four texts.
    QPlainTextEdit* storeBox(guides::GuideText faction) const {
        return storeBoxes_.at(index(faction));
    }

public slots:
    void cmdwei_Click();
    void cmdshu_Click();
    void cmdwu_Click();
    void cmdqita_Click();

private:
    static std::size_t index(guides::GuideText faction) { return std::size_t(faction); }
    // Replaces the whole of Text1 with the store's text; typing in Text1 is lost.
    void showGuide(guides::GuideText faction);

    std::array<QPushButton*, 4> factionButtons_{};
    QPlainTextEdit* Text1_ = nullptr;
    std::array<QPlainTextEdit*, 4> storeBoxes_{};
};

} // namespace velmor
