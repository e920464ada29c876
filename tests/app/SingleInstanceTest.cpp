// The one-Velmor lock as the launcher and the window program use it, in this process: held
// once, seen by the question the launcher asks, gone with its holder; and the raise request
// answered by the running window's listener. (A Velmor killed outright: tests/window's
// OneInstanceTest.)

#include "app/SingleInstance.h"

#include <QTemporaryDir>
#include <QTest>
#include <thread>

class SingleInstanceTest : public QObject {
    Q_OBJECT
    QTemporaryDir runtime_;

private slots:
    void initTestCase() {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }

    void heldOnceAndGoneWithItsHolder() {
        QVERIFY(!mdlvr::VelmorRuns());
        {
            const mdlvr::InstanceLock first = mdlvr::TakeInstanceLock();
            QVERIFY(first.held());
            QVERIFY(mdlvr::VelmorRuns());
            QVERIFY(!mdlvr::TakeInstanceLock().held());
            // Asking does not take it.
            QVERIFY(mdlvr::VelmorRuns());
        }
        QVERIFY(!mdlvr::VelmorRuns());
        QVERIFY(mdlvr::TakeInstanceLock().held());
    }

#ifndef _WIN32
    void raiseAnsweredByTheListener() {
        // Nobody listens: no answer.
        QVERIFY(!mdlvr::RaiseRunningVelmor());
        mdlvr::RaiseListener listener;
        QVERIFY(listener.Listen());
        // Nothing waits yet.
        QVERIFY(!listener.Answer());
        bool raised = false;
        std::thread second([&] { raised = mdlvr::RaiseRunningVelmor(); });
        // The second start waits for the answer; the window answers when the socket is readable.
        bool asked = false;
        for (int i = 0; i < 300 && !asked; ++i) {
            asked = listener.Answer();
            if (!asked)
                QTest::qSleep(10);
        }
        second.join();
        QVERIFY(asked);
        QVERIFY(raised);
    }

#endif
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
