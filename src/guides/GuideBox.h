#pragma once
// The multi-line text box both guide pages show their text in.

#include <QColor>
#include <QPlainTextEdit>

namespace velmor {

// An editable box with word wrap, a vertical scroll bar that is always there, and the page's
// text and background colours in the guides' Song-style font.
QPlainTextEdit* MakeGuideBox(QWidget* parent, const char* name, const QColor& text,
                             const QColor& background);

} // namespace velmor
