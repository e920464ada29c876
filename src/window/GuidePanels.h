#pragma once
// The read-only pages: the generals recall guide (faewj), the item pick-up guide (farwpjsh),
// the about page (faegy) and the eight-trigram diagram (Image3).

#include "GeneralsGuidePanel.h"
#include "PickupGuidePanel.h"

#include <QFrame>
#include <QLabel>

namespace velmor {

class AboutPanel : public QFrame {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent);
};

class DiagramPicture : public QLabel {
    Q_OBJECT
public:
    explicit DiagramPicture(QWidget* parent);
};

} // namespace velmor
