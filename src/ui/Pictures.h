#pragma once
// The window's pictures, drawn by the program at the sizes the layout gives.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

// The functions that give a QImage need no window system: any thread may draw them.
namespace velmor::pictures {

QIcon AppIcon();
// The same icon's images, 16 to 256 pixels, and the icon made of them.
std::vector<QImage> AppIconImages();
QIcon AppIcon(const std::vector<QImage>& images);
// 離開 on dark stone, 74 x 42.
QPixmap ExitButton();
QImage ExitButtonImage();
// The person buttons: 0 主角 (60 x 26), 1..4 队员一..队员四 (60 x 25), 5 队员五 (60 x 23),
// white on grey-brown. With `holdSeconds` > 0, a red badge of BadgeWidth x BadgeHeight at the
// right shows that many seconds left of the person's hold, beside the word. `pressed`: the
// chosen person, pushed in, in a gold ring.
QPixmap PersonButton(int person, int holdSeconds = 0, bool pressed = false);
// The person button's icon: the plain picture, and the pressed one for the checked button.
QIcon PersonIcon(int person, int holdSeconds = 0);
inline constexpr int BadgeWidth = 20;
inline constexpr int BadgeHeight = 16;
// 保存 in white on beige, 65 x 31 (the attribute saves and the team save).
QPixmap SaveButton();
// 全能 in white on beige, 57 x 31.
QPixmap PresetButton();
// The protagonist's portrait, 70 x 70.
QPixmap Portrait();
// The about page: a winged figure in white robes holding a staff on light blue, 312 x 245.
QPixmap AboutPicture();
QImage AboutImage();
// The eight trigrams on an octagonal stone plate, 318 x 259.
QPixmap Diagram();

} // namespace velmor::pictures
