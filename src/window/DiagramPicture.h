#pragma once
// The eight-trigram diagram Image3, drawn on the window and stretched to its box.

#include <QLabel>

namespace velmor {

class DiagramPicture : public QLabel {
    Q_OBJECT
public:
    explicit DiagramPicture(QWidget* parent);
};

} // namespace velmor
