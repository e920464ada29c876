#pragma once
// The item pick-up guide (farwpjsh): one editable box, Text2, with the fifty places where hidden
// items lie.

#include <QFrame>

class QPlainTextEdit;

namespace velmor {

class PickupGuidePanel : public QFrame {
    Q_OBJECT
public:
    explicit PickupGuidePanel(QWidget* parent);

    QPlainTextEdit* Text2 = nullptr;
};

} // namespace velmor
