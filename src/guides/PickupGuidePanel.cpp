#include "PickupGuidePanel.h"

#include "GuideBox.h"
#include "GuideTexts.h"
#include "ui/Look.h"

namespace velmor {

PickupGuidePanel::PickupGuidePanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("farwpjsh"));
    Text2_ = MakeGuideBox(this, "Text2", look::colours::Cyan, look::colours::Black);
    look::Place(Text2_, 0, 0, 4815, 3615);
    Text2_->setPlainText(guides::StoredText(guides::GuideText::Pickup));
}

} // namespace velmor
