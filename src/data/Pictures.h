#pragma once
// The window's pictures, drawn by the program at the sizes the layout gives.

#include <QIcon>
#include <QPixmap>

namespace velmor::pictures {

QIcon AppIcon();
// 離開 on dark stone, 74 x 42.
QPixmap ExitButton();

} // namespace velmor::pictures
