#pragma once
// The window's shared look: layout in twips, the Song-style font, plain colours.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

namespace velmor::look {

// Twips (1/1440 inch) to device-independent pixels: 15 twips per pixel, to the nearest pixel.
constexpr int Tw(int twips) {
    return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15);
}

inline QRect TwRect(int left, int top, int width, int height) {
    return QRect(Tw(left), Tw(top), Tw(width), Tw(height));
}

inline void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwRect(left, top, width, height));
}

// Makes 宋体 / SimSun resolve to a Song-style Simplified Chinese face where they are missing.
void InstallFontSubstitutions();

// 宋体 at the given size in points.
QFont SongFont(double points, bool bold);

// The window's colours, one table for every panel and widget (the drawn pictures keep their
// own inks). Named by how they look; the comment says where they are used.
namespace colours {
inline constexpr QColor Black(0, 0, 0);             // window, frames, list grounds
inline constexpr QColor White(255, 255, 255);       // the web panel, the notice text's ground
inline constexpr QColor Green(0, 255, 0);           // editor captions, item labels and boxes
inline constexpr QColor DarkGreen(0, 192, 0);       // the about note
inline constexpr QColor Grey(128, 128, 128);        // editor frames' border
inline constexpr QColor LightGrey(224, 224, 224);   // the team lists' labels
inline constexpr QColor LightYellow(255, 255, 128); // the inventory's quantities
inline constexpr QColor Red(245, 0, 0);             // the attribute labels
inline constexpr QColor Blue(0, 0, 255);            // the attribute and team boxes' text
inline constexpr QColor PaleGreen(192, 255, 192);   // held attribute boxes, team lists
inline constexpr QColor PaleCyan(192, 255, 255);    // direct attribute boxes
inline constexpr QColor Cyan(0, 255, 255);          // the guides' text
inline constexpr QColor NoticeGround(255, 248, 220);
inline constexpr QColor NoticeBorder(200, 40, 40);
// The game-status mark: looking, no game, found, refused.
inline constexpr QColor MarkLooking(140, 140, 140);
inline constexpr QColor MarkNotFound = NoticeBorder;
inline constexpr QColor MarkFound(30, 160, 60);
inline constexpr QColor MarkRefused(230, 150, 0);
inline constexpr QColor PageGround(0xfb, 0xfa, 0xf6); // the built-in home page
inline constexpr QColor PageInk(0x1a, 0x1a, 0x1a);
// The designed look's "window-frame" colour, behind the item and guide boxes.
inline constexpr QColor WindowFrame = Black;
} // namespace colours

// "rgb(r, g, b)" for style sheets.
inline QString Css(const QColor& c) {
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace velmor::look
