// velmor-icons: writes the program's own icon, as the window shows it, into an icon theme folder
// at the sizes asked for: <folder>/<N>x<N>/apps/velmor.png; or, with --ico, one Windows icon
// file holding those sizes (the program file's icon in Explorer, the Start menu and the
// installer). The build runs it, so the installed icons are always the ones the drawing code
// makes.
//
//   velmor-icons FOLDER SIZE...
//   velmor-icons --ico FILE SIZE...

#include "ui/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QString>
#include <cstdio>

namespace {

void PutLe(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An .ico file whose entries are PNG images (read by Windows Vista and later, and by Wine):
// a 6-byte header, a 16-byte entry per image, then the images.
QByteArray IcoFile(const QList<QImage>& images) {
    QList<QByteArray> pngs;
    for (const QImage& image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pngs << png;
    }
    QByteArray out;
    PutLe(out, 0, 2); // reserved
    PutLe(out, 1, 2); // an icon
    PutLe(out, static_cast<quint32>(images.size()), 2);
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        PutLe(out, size >= 256 ? 0 : static_cast<quint32>(size), 1); // 0 means 256
        PutLe(out, size >= 256 ? 0 : static_cast<quint32>(size), 1);
        PutLe(out, 0, 1);  // no palette
        PutLe(out, 0, 1);  // reserved
        PutLe(out, 1, 2);  // colour planes
        PutLe(out, 32, 2); // bits per pixel
        PutLe(out, static_cast<quint32>(pngs[i].size()), 4);
        PutLe(out, offset, 4);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out += png;
    return out;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const bool ico = argc > 1 && QByteArray(argv[1]) == "--ico";
    if (argc < (ico ? 4 : 3)) {
        std::fputs("usage: velmor-icons FOLDER SIZE...\n       velmor-icons --ico FILE SIZE...\n",
                   stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[ico ? 2 : 1]);
    const QIcon icon = velmor::pictures::AppIcon();
    QList<QImage> images;
    for (int i = ico ? 3 : 2; i < argc; ++i) {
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
        if (ico) {
            images << image.convertToFormat(QImage::Format_ARGB32);
            continue;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = dir + QStringLiteral("/velmor.png");
        if (image.size() != QSize(size, size) || !QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "velmor-icons: could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    if (ico) {
        QFile file(folder);
        if (!file.open(QIODevice::WriteOnly) || file.write(IcoFile(images)) < 0) {
            std::fprintf(stderr, "velmor-icons: could not write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
