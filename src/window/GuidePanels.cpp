#include "GuidePanels.h"

#include "Look.h"

namespace velmor {

GeneralsGuidePanel::GeneralsGuidePanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("faewj"));
    setStyleSheet(QStringLiteral("QFrame#faewj { background: black; }"));
}

PickupGuidePanel::PickupGuidePanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("farwpjsh"));
}

AboutPanel::AboutPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("faegy"));
    setStyleSheet(QStringLiteral("QFrame#faegy { background: black; }"));
}

DiagramPicture::DiagramPicture(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Image3"));
    setScaledContents(true);
}

} // namespace velmor
