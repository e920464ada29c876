#pragma once
// The keyboard for widget tests, given by the test itself rather than left to the window system.

#include <QApplication>
#include <QWidget>

namespace velmor::test {

// Whether the window system activates a window is its own decision (under Wine it may come late,
// or another program's window may keep it). A test that needs the focus or a window's shortcuts
// makes the window active as far as the application knows, right before it needs it, and sends
// its keys to the widget.

// Makes `widget`'s window the application's active window; true when it is.
inline bool MakeActive(QWidget* widget) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(widget->window());
    QT_WARNING_POP
    return QApplication::activeWindow() == widget->window();
}

// Gives `widget` the focus in its window, made the active one; false when it cannot take it.
inline bool GiveKeyboard(QWidget* widget, Qt::FocusReason reason = Qt::OtherFocusReason) {
    MakeActive(widget);
    widget->setFocus(reason);
    return widget->hasFocus();
}

} // namespace velmor::test
