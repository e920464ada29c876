#include "WebPanel.h"

#include "Look.h"

#include <QPushButton>

namespace velmor {

using look::Place;

WebPanel::WebPanel(const QString& homePageUrl, QWidget* parent) : QFrame(parent) {
    Q_UNUSED(homePageUrl);
    setObjectName(QStringLiteral("farwy"));
    setStyleSheet(QStringLiteral("QFrame#farwy { background: white; }"));
    Command2 = new QPushButton(QStringLiteral("关闭网页"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Place(Command2, 4800, 0, 1095, 255);
    connect(Command2, &QPushButton::clicked, this, &WebPanel::Command2_Click);
}

void WebPanel::Command2_Click() {
    hide();
    emit closeRequested();
}

} // namespace velmor
