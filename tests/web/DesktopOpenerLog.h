#pragma once
// The stand-in for the desktop's openers on Windows (see OpenerStandIns.h): a handler of the
// desktop services that appends "desktop <address>" to a log file for each address the desktop
// is asked to open, and opens nothing.

#include <QFile>
#include <QObject>
#include <QUrl>

namespace velmor::test {

class DesktopOpenerLog : public QObject {
    Q_OBJECT
public:
    QString file;
public slots:
    void open(const QUrl& url) {
        QFile log(file);
        if (log.open(QIODevice::Append))
            log.write("desktop " + url.toString(QUrl::FullyEncoded).toUtf8() + '\n');
    }
};

} // namespace velmor::test
