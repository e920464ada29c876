#pragma once
// Every program the desktop (or the browser engine) could hand an address to, as a stand-in on
// PATH that logs its start, so a test sees whether anything left the program.
// On Windows the desktop hands an address to whatever the registry names for its scheme (under
// Wine: the Linux desktop's opener, through a Wine program); no stand-in can sit there without
// changing the user's own choice of browser, so the stand-ins there are the desktop services'
// handlers for every scheme the tests type: each address given to the desktop is logged and
// goes no further.

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#ifdef Q_OS_WIN
#include "DesktopOpenerLog.h"
#endif

namespace velmor::test {

class OpenerStandIns {
public:
#ifdef Q_OS_WIN
    static constexpr const char* Schemes[] = {"http",       "https",  "ftp",   "mailto", "file",
                                              "javascript", "chrome", "about", "data",   "someapp"};
    ~OpenerStandIns() {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Makes the handlers the desktop's openers, then checks that the desktop, asked directly,
    // reaches them; false otherwise.
    bool install() {
        if (!dir_.isValid())
            return false;
        log_ = dir_.filePath(QStringLiteral("opened.log"));
        handler_.file = log_;
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &handler_, "open");
        if (!QDesktopServices::openUrl(QUrl(QStringLiteral("someapp://control"))))
            return false;
        if (!opened().contains(QLatin1String("someapp://control")))
            return false;
        forget();
        return true;
    }
#else
    // Puts the stand-ins first on PATH (and in BROWSER, DEFAULT_BROWSER), then checks that the
    // desktop's opener, asked directly, reaches them; false (with a test failure) otherwise.
    bool install() {
        if (!dir_.isValid())
            return false;
        log_ = dir_.filePath(QStringLiteral("opened.log"));
        QDir().mkpath(dir_.filePath(QStringLiteral("bin")));
        for (const char* name :
             {"xdg-open", "gio", "kde-open", "kde-open5", "gnome-open", "gvfs-open", "exo-open",
              "x-www-browser", "sensible-browser", "www-browser", "xdg-email", "browser"}) {
            QFile tool(dir_.filePath(QStringLiteral("bin/") + QLatin1String(name)));
            if (!tool.open(QIODevice::WriteOnly))
                return false;
            tool.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + log_.toUtf8() + "'\n");
            tool.close();
            tool.setPermissions(tool.permissions() | QFile::ExeOwner | QFile::ExeGroup |
                                QFile::ExeOther);
        }
        qputenv("PATH", dir_.filePath(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));
        qputenv("BROWSER", dir_.filePath(QStringLiteral("bin/browser")).toUtf8());
        qputenv("DEFAULT_BROWSER", dir_.filePath(QStringLiteral("bin/browser")).toUtf8());
        if (!QDesktopServices::openUrl(QUrl(QStringLiteral("someapp://control"))))
            return false;
        if (!QTest::qWaitFor(
                [this] { return opened().contains(QLatin1String("someapp://control")); }, 10000))
            return false;
        forget();
        return true;
    }
#endif
    // Every start so far, one line each: "<program> <arguments>".
    QString opened() const {
        QFile log(log_);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    void forget() {
        QFile::remove(log_);
    }
    QString path(const QString& name) const {
        return dir_.filePath(name);
    }

private:
    QTemporaryDir dir_;
    QString log_;
#ifdef Q_OS_WIN
    DesktopOpenerLog handler_;
#endif
};

} // namespace velmor::test
