#include "GeneralsGuidePanel.h"

#include "GuideBox.h"
#include "GuideTexts.h"
#include "ui/Look.h"

#include <QPushButton>

namespace velmor {

using guides::GuideText;
using guides::StoredText;

namespace {
// The system's window-frame colour, which the guide box takes as its background: black on every
// usual desktop theme, and the page is designed around cyan on black.
const QColor WindowFrameColour(0, 0, 0);
} // namespace

GeneralsGuidePanel::GeneralsGuidePanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("faewj"));
    setStyleSheet(QStringLiteral("QFrame#faewj { background: black; }"));

    cmdwei = factionButton("cmdwei", QStringLiteral("曹操：魏国"), 0);
    cmdshu = factionButton("cmdshu", QStringLiteral("刘备：蜀国"), 1200);
    cmdwu = factionButton("cmdwu", QStringLiteral("孙权：吴国"), 2400);
    cmdqita = factionButton("cmdqita", QStringLiteral("其他"), 3600);

    Text1 = MakeGuideBox(this, "Text1", QColor(0, 255, 255), WindowFrameColour);
    look::Place(Text1, 0, 240, 4815, 3375);

    // The stores are never shown; they sit where they were laid out, under the guide box.
    Text3 = storeBox("Text3", StoredText(GuideText::Wei), 0);
    Text4 = storeBox("Text4", StoredText(GuideText::Shu), 600);
    Text5 = storeBox("Text5", StoredText(GuideText::Wu), 1200);
    Text6 = storeBox("Text6", StoredText(GuideText::Others), 1920);

    // The buttons reach one pixel down into the guide box: keep them in front of it.
    for (QPushButton* b : {cmdwei, cmdshu, cmdwu, cmdqita})
        b->raise();

    connect(cmdwei, &QPushButton::clicked, this, &GeneralsGuidePanel::cmdwei_Click);
    connect(cmdshu, &QPushButton::clicked, this, &GeneralsGuidePanel::cmdshu_Click);
    connect(cmdwu, &QPushButton::clicked, this, &GeneralsGuidePanel::cmdwu_Click);
    connect(cmdqita, &QPushButton::clicked, this, &GeneralsGuidePanel::cmdqita_Click);
}

QPushButton* GeneralsGuidePanel::factionButton(const char* name, const QString& caption, int left) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setFont(look::SongFont(9, false));
    look::Place(b, left, 0, 1215, 255);
    return b;
}

QPlainTextEdit* GeneralsGuidePanel::storeBox(const char* name, const QString& text, int left) {
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(QLatin1String(name));
    look::Place(box, left, 2880, 2055, 750);
    box->setPlainText(text);
    box->hide();
    return box;
}

void GeneralsGuidePanel::showGuide(const QPlainTextEdit* store) {
    // A new text puts the caret and the scroll position at the top.
    Text1->setPlainText(store->toPlainText());
}

void GeneralsGuidePanel::cmdwei_Click() {
    showGuide(Text3);
}
void GeneralsGuidePanel::cmdshu_Click() {
    showGuide(Text4);
}
void GeneralsGuidePanel::cmdwu_Click() {
    showGuide(Text5);
}
void GeneralsGuidePanel::cmdqita_Click() {
    showGuide(Text6);
}

} // namespace velmor
