#include "GameLink.h"
#include "MainWindow.h"
#include "PlatformBackend.h"

#include <QApplication>
#include <QTimer>

#ifndef _WIN32
#include <unistd.h>
#endif

int main(int argc, char* argv[]) {
#ifndef _WIN32
    // The browser refuses to start as root unless its sandbox is off; a normal user keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmor"));

    auto backend = mdlvr::CreatePlatformBackend();
    mdlvr::GameLink link(*backend);
    velmor::MainWindow window(link, QStringLiteral(VELMOR_HOME_PAGE_URL));
    window.Form_Load();
    return app.exec();
}
