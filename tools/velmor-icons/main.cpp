// velmor-icons: writes the program's own icon, as the window shows it, into an icon theme folder
// at the sizes asked for: <folder>/<N>x<N>/apps/velmor.png. The build runs it, so the installed
// icons are always the ones the drawing code makes.
//
//   velmor-icons FOLDER SIZE...

#include "ui/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: velmor-icons FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QIcon icon = velmor::pictures::AppIcon();
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "velmor-icons: %s is no size\n", argv[i]);
            return 2;
        }
        // Only a size the icon itself draws: a scaled copy of a smaller one would be blurred.
        if (!icon.availableSizes().contains(QSize(size, size))) {
            std::fprintf(stderr, "velmor-icons: the icon has no %dx%d picture\n", size, size);
            return 1;
        }
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = dir + QStringLiteral("/velmor.png");
        if (image.size() != QSize(size, size) || !QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "velmor-icons: could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
