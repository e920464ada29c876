/*
 * Sets up two plain widgets wholly in their constructors.
 */
#include "GuidePanels.h"

#include "Look.h"

namespace velmor {

AboutPanel::AboutPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("faegy"));
    // The selector must match the object name above.
    setStyleSheet(QStringLiteral("QFrame#faegy { background: black; }"));
}

DiagramPicture::DiagramPicture(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Image3"));
    // Stretches pictures without keeping proportions.
    setScaledContents(true);
}

} // namespace velmor
