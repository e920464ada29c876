#include "GeneralsGuidePanel.h"

#include "GuideBox.h"
#include "ui/Look.h"

#include <QPushButton>

namespace velmor {

using guides::GuideText;
using guides::StoredText;

namespace {
// Each faction: its button above the guide box and the hidden box its text is stored in (the
// stores sit where they were laid out, under the guide box).
struct FactionRow {
    GuideText faction;
    const char* button;
    const char* caption;
    int buttonLeft;
    const char* store;
    int storeLeft;
    void (GeneralsGuidePanel::*click)();
};
const FactionRow FactionRows[] = {
    {GuideText::Wei, "cmdwei", "曹操：魏国", 0, "Text3", 0, &GeneralsGuidePanel::cmdwei_Click},
    {GuideText::Shu, "cmdshu", "刘备：蜀国", 1200, "Text4", 600, &GeneralsGuidePanel::cmdshu_Click},
    {GuideText::Wu, "cmdwu", "孙权：吴国", 2400, "Text5", 1200, &GeneralsGuidePanel::cmdwu_Click},
    {GuideText::Others, "cmdqita", "其他", 3600, "Text6", 1920, &GeneralsGuidePanel::cmdqita_Click},
};
} // namespace

GeneralsGuidePanel::GeneralsGuidePanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("faewj"));
    setStyleSheet(QStringLiteral("QFrame#faewj { background: black; }"));

    // The buttons first, as the keyboard's focus goes through them before the guide box.
    for (const FactionRow& row : FactionRows) {
        auto* b = new QPushButton(QString::fromUtf8(row.caption), this);
        b->setObjectName(QLatin1String(row.button));
        b->setFont(look::SongFont(9, false));
        look::Place(b, row.buttonLeft, 0, 1215, 255);
        connect(b, &QPushButton::clicked, this, row.click);
        factionButtons_.at(index(row.faction)) = b;
    }

    Text1_ = MakeGuideBox(this, "Text1", look::colours::Cyan,
                          // The system's window-frame colour: black on every usual desktop
                          // theme, and the page is designed around cyan on black.
                          look::colours::WindowFrame);
    look::Place(Text1_, 0, 240, 4815, 3375);

    for (const FactionRow& row : FactionRows) {
        auto* store = new QPlainTextEdit(this);
        store->setObjectName(QLatin1String(row.store));
        look::Place(store, row.storeLeft, 2880, 2055, 750);
        store->setPlainText(StoredText(row.faction));
        store->hide();
        storeBoxes_.at(index(row.faction)) = store;
    }

    // The buttons reach one pixel down into the guide box: keep them in front of it.
    for (QPushButton* b : factionButtons_)
        b->raise();
}

void GeneralsGuidePanel::showGuide(GuideText faction) {
    // A new text puts the caret and the scroll position at the top.
    Text1_->setPlainText(storeBox(faction)->toPlainText());
}

void GeneralsGuidePanel::cmdwei_Click() {
    showGuide(GuideText::Wei);
}
void GeneralsGuidePanel::cmdshu_Click() {
    showGuide(GuideText::Shu);
}
void GeneralsGuidePanel::cmdwu_Click() {
    showGuide(GuideText::Wu);
}
void GeneralsGuidePanel::cmdqita_Click() {
    showGuide(GuideText::Others);
}

} // namespace velmor
