#include "AboutPanel.h"

#include "ui/Look.h"
#include "ui/Pictures.h"

#include <QFontMetrics>
#include <QLabel>

namespace velmor {

using look::Place;

AboutPanel::AboutPanel(QWidget* parent, bool pictureLater) : QFrame(parent) {
    setObjectName(QStringLiteral("faegy"));
    setStyleSheet(QStringLiteral("QFrame#faegy { background: black; }"));

    // The picture is larger than the frame and starts above it: the frame shows only its part.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    if (!pictureLater)
        Image2->setPixmap(pictures::AboutPicture());
    Place(Image2, 0, -360, 4740, 3735);

    // Created after the picture, so it lies in front of it.
    Label8 = new QLabel(Note, this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setWordWrap(true);
    Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label8->setAutoFillBackground(true);
    QPalette p = Label8->palette();
    p.setColor(QPalette::Window, look::colours::Black);
    p.setColor(QPalette::WindowText, look::colours::DarkGreen);
    Label8->setPalette(p);
    QFont f = look::SongFont(9, false);
    // 45 characters in a 121 x 65 pixel box: 11 a line, five lines.
    f.setPixelSize(11);
    Place(Label8, 2520, 1800, 1815, 975);
    // A machine whose Song face has taller lines (Wine's fallback) gets a pixel smaller, so the
    // note's last line is never cut.
    while (f.pixelSize() > 8 &&
           QFontMetrics(f)
                   .boundingRect(QRect(0, 0, Label8->width(), 10000), Qt::TextWordWrap, Note)
                   .height() > Label8->height())
        f.setPixelSize(f.pixelSize() - 1);
    Label8->setFont(f);
}

void AboutPanel::setPicture(const QImage& picture) {
    Image2->setPixmap(QPixmap::fromImage(picture));
}

} // namespace velmor
