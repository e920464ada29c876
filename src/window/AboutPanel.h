#pragma once
// The about page, frame faegy: the note Label8 in front of the picture Image2.

#include <QFrame>

class QLabel;

namespace velmor {

class AboutPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QString Note = QStringLiteral(
        "制作本修改器只是作者的业余爱好研究，本人不建议使用修改来游戏！这样只会失去游戏的意义！");

    // With `pictureLater`, the picture is drawn elsewhere and given with setPicture.
    explicit AboutPanel(QWidget* parent, bool pictureLater = false);
    void setPicture(const QImage& picture);

    QLabel* Image2 = nullptr;
    QLabel* Label8 = nullptr;
};

} // namespace velmor
