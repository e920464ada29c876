/*
 * Sets the diagram once, at construction; later resizes only rescale that pixmap.
 */
#include "DiagramPicture.h"

#include "ui/Pictures.h"

namespace velmor {

DiagramPicture::DiagramPicture(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Image3"));
    // Fills the label's box without keeping the picture's proportions.
    setScaledContents(true);
    setPixmap(pictures::Diagram());
}

} // namespace velmor
