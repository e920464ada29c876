// The checked walk that finds the programs and the module Velmor runs: a file is opened only
// when no folder from "/" down to it is a symbolic link, and every folder and the file may be
// changed by root or the program's owner alone; the descriptor is the file that was checked.
// And the names of the files beside the program.

#include "app/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mdlvr;

namespace {

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

class CheckedFileTest : public QObject {
    Q_OBJECT

private slots:
    void besideProgram_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        QTest::newRow("installed window program") << "/usr/bin/velmor"
                                                  << "../lib/velmor/velmor-window"
                                                  << "/usr/lib/velmor/velmor-window";
        QTest::newRow("the engine beside the window program")
            << "/usr/lib/velmor/velmor-window"
            << "engine/velmor-web-engine.so"
            << "/usr/lib/velmor/engine/velmor-web-engine.so";
        QTest::newRow("dots and doubled slashes") << "/a//b/c"
                                                  << "./x/../y"
                                                  << "/a/b/y";
        QTest::newRow("no folder above /") << "/velmor"
                                           << "../../x"
                                           << "/x";
    }
    void besideProgram() {
        QFETCH(QString, program);
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QCOMPARE(
            QString::fromStdString(BesideProgram(program.toStdString(), relative.toStdString())),
            expected);
    }

    // A tree made for each case, base/lib/velmor/program, and what the case does to it. The
    // owner the walk is given is this test's own user.
    void walk_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason"); // empty: opened; else the end of the refusal
        QTest::newRow("as installed") << ""
                                      << "";
        QTest::newRow("the program a symbolic link to the real one")
            << "link file"
            << "lib/velmor/program is a symbolic link";
        QTest::newRow("a folder a symbolic link to the real one")
            << "link folder"
            << "lib/velmor is a symbolic link or no folder";
        QTest::newRow("a folder its group may write")
            << "chmod lib 0775"
            << "lib may be changed by others than root and the program's owner";
        QTest::newRow("a folder anyone may write")
            << "chmod lib/velmor 0777"
            << "lib/velmor may be changed by others than root and the program's owner";
        QTest::newRow("a sticky folder anyone may write, as /tmp") << "chmod lib 01777"
                                                                   << "";
        QTest::newRow("the program writable by others")
            << "chmod lib/velmor/program 0757"
            << "lib/velmor/program may be changed by others than root and the program's owner";
        QTest::newRow("a folder of another user")
            << "owner lib"
            << "lib may be changed by others than root and the program's owner";
        QTest::newRow("missing") << "remove"
                                 << "lib/velmor/program is missing";
        QTest::newRow("a FIFO in the program's place, which must not block")
            << "fifo"
            << "lib/velmor/program is no regular file";
        QTest::newRow("a folder in the program's place") << "folder"
                                                         << "lib/velmor/program is no regular file";
    }
    void walk() {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        QVERIFY(QDir(base.path()).mkpath(QStringLiteral("lib/velmor")));
        QVERIFY(QDir(base.path()).mkpath(QStringLiteral("real/velmor")));
        const QString program = base.filePath(QStringLiteral("lib/velmor/program"));
        {
            QFile f(program);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
        }
        QCOMPARE(::chmod(Name(program).constData(), 0755), 0);
        uid_t owner = ::geteuid();
        const QStringList words = change.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("link") && words[1] == QLatin1String("file")) {
            QVERIFY(QFile::rename(program, base.filePath(QStringLiteral("real/velmor/program"))));
            QVERIFY(QFile::link(base.filePath(QStringLiteral("real/velmor/program")), program));
        } else if (words[0] == QLatin1String("link")) {
            QVERIFY(QFile::rename(program, base.filePath(QStringLiteral("real/velmor/program"))));
            QVERIFY(QDir(base.path()).rmdir(QStringLiteral("lib/velmor")));
            QVERIFY(QFile::link(base.filePath(QStringLiteral("real/velmor")),
                                base.filePath(QStringLiteral("lib/velmor"))));
        } else if (words[0] == QLatin1String("chmod")) {
            QCOMPARE(::chmod(Name(base.filePath(words[1])).constData(),
                             mode_t(words[2].toUInt(nullptr, 8))),
                     0);
        } else if (words[0] == QLatin1String("owner")) {
            // As root the folder is given to nobody; as a user the walk is told the program is
            // another user's, so this user's folder is not its owner's.
            if (::geteuid() == 0)
                QCOMPARE(::chown(Name(base.filePath(words[1])).constData(), 65534, 65534), 0);
            else
                owner = ::geteuid() + 1;
        } else if (words[0] == QLatin1String("remove")) {
            QVERIFY(QFile::remove(program));
        } else if (words[0] == QLatin1String("fifo")) {
            QVERIFY(QFile::remove(program));
            QCOMPARE(::mkfifo(Name(program).constData(), 0755), 0);
        } else if (words[0] == QLatin1String("folder")) {
            QVERIFY(QFile::remove(program));
            QVERIFY(QDir().mkdir(program));
        }
        std::string why;
        const int fd = OpenCheckedFile(Name(program).toStdString(), owner, why);
        if (reason.isEmpty()) {
            QVERIFY2(fd >= 0, why.c_str());
            // The descriptor is the file that was checked, and closes on exec.
            struct stat byFd {
            }, byName{};
            QCOMPARE(::fstat(fd, &byFd), 0);
            QCOMPARE(::stat(Name(program).constData(), &byName), 0);
            QCOMPARE(byFd.st_ino, byName.st_ino);
            QVERIFY(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
            ::close(fd);
        } else {
            QCOMPARE(fd, -1);
            QCOMPARE(QString::fromStdString(why), base.path() + QLatin1Char('/') + reason);
        }
        // QTemporaryDir removes what it can; a folder given away stays removable by root.
        ::chmod(Name(base.filePath(QStringLiteral("lib"))).constData(), 0755);
    }

    void namesThatAreNoPlainPath_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("relative") << "usr/bin/sh";
        QTest::newRow("empty") << "";
        QTest::newRow("dot-dot") << "/usr/bin/../bin/sh";
        QTest::newRow("dot") << "/usr/./bin/sh";
    }
    void namesThatAreNoPlainPath() {
        QFETCH(QString, path);
        std::string why;
        QCOMPARE(OpenCheckedFile(path.toStdString(), ::geteuid(), why), -1);
        QVERIFY(!why.empty());
    }
};

QTEST_GUILESS_MAIN(CheckedFileTest)
#include "CheckedFileTest.moc"
