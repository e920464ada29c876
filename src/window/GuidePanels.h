#pragma once
// The read-only pages: the generals recall guide (faewj), the item pick-up guide (farwpjsh),
// the about page (faegy) and the eight-trigram diagram (Image3).

#include <QFrame>
#include <QLabel>

namespace velmor {

class GeneralsGuidePanel : public QFrame {
    Q_OBJECT
public:
    explicit GeneralsGuidePanel(QWidget* parent);
};

class PickupGuidePanel : public QFrame {
    Q_OBJECT
public:
    explicit PickupGuidePanel(QWidget* parent);
};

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
