/*
 * Builds a guide page's text box with its font, scroll bars, wrapping and colours set; the parent
 * owns it, and the caller places it and fills in the text.
 */
#include "GuideBox.h"

#include "ui/Look.h"

namespace velmor {

QPlainTextEdit* MakeGuideBox(QWidget* parent, const char* name, const QColor& text,
                             const QColor& background) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(look::SongFont(9, false));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette p = box->palette();
    // Set for all three groups so the colours stay when the window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Base, background);
    }
    box->setPalette(p);
    return box;
}

} // namespace velmor
