#pragma once
// A notice laid over the bottom of the panel area: what happened and the way out, in words a
// caption has no room for. It stays until the player closes it; the panels under it keep
// their layout. No message box: nothing waits for the player, the holds go on ticking.

#include <QFrame>

class QLabel;
class QPushButton;

namespace velmor {

class NoticeBar : public QFrame {
    Q_OBJECT
public:
    // `bottom` and `width`: the panel area's bottom edge and width, in pixels.
    NoticeBar(int bottom, int width, QWidget* parent);

    // Shows `text` (a notice already shown is replaced) in front of everything.
    void showText(const QString& text);
    QString text() const;

    QLabel* noticeText = nullptr;
    QPushButton* noticeClose = nullptr;

    // The undo's hook: a button beside noticeClose, shown while there is an operation to take
    // back (the window connects it to the undo).
    QPushButton* noticeUndo = nullptr;
    void setUndoOffered(bool offered);

private:
    QWidget* buttons_ = nullptr;
    int bottom_;
};

} // namespace velmor
