#include "EditorFrame.h"

#include "Look.h"

namespace velmor {

EditorFrame::EditorFrame(const QString& objectName, const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent) {
    setObjectName(objectName);
    setFlat(false);
    setFont(look::SongFont(9, false));
    // Children are placed by hand in twips from the frame's top-left corner, as the caption
    // sits on the border line rather than above the contents.
    setStyleSheet(QStringLiteral("QGroupBox#%1 { background: %2; border: 1px solid %3;"
                                 " margin-top: 6px; }"
                                 "QGroupBox#%1::title { color: %4; subcontrol-origin: margin;"
                                 " left: 6px; padding: 0 2px; }")
                      .arg(objectName, look::Css(look::colours::Black),
                           look::Css(look::colours::Grey), look::Css(look::colours::Green)));
}

} // namespace velmor
