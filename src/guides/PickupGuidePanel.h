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

    // Text2, the box the guide is shown in.
    QPlainTextEdit* guideBox() const { return Text2_; }

private:
    QPlainTextEdit* Text2_ = nullptr;
};

} // namespace velmor
