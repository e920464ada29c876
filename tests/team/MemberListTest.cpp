// A member list on its own: which user actions choose an entry (the drop-down, the arrow keys,
// the wheel while it has the focus) and report it, and which never do (typed text, however
// editing ends; the wheel passing over; the program's own selection).

#include "team/MemberList.h"

#include "support/Keyboard.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

using velmor::MemberList;
using velmor::test::GiveKeyboard;

namespace {

struct ListFixture {
    QWidget host;
    MemberList* list = new MemberList(&host);
    QLineEdit* other = new QLineEdit(&host);
    std::unique_ptr<QSignalSpy> chosen;

    ListFixture() {
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(list);
        layout->addWidget(other);
        list->addItems({QStringLiteral("空"), QStringLiteral("曹操"), QStringLiteral("司马懿"),
                        QStringLiteral("夏侯敦")});
        list->setCurrentIndex(1);
        chosen = std::make_unique<QSignalSpy>(list, &MemberList::chosen);
        host.show();
        velmor::test::MakeActive(&host);
    }
    bool focusList() { return GiveKeyboard(list, Qt::MouseFocusReason); }
    void type(const QString& text) {
        list->lineEdit()->selectAll();
        // Chinese text arrives committed by an input method.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(list, &commit);
    }
    void turnWheelDown() {
        const QPointF at = list->rect().center();
        QWheelEvent down(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &down);
    }
    QList<int> chosenIndexes() const {
        QList<int> out;
        for (const QList<QVariant>& args : *chosen)
            out << args.at(0).toInt();
        return out;
    }
};

} // namespace

class MemberListTest : public QObject {
    Q_OBJECT
private slots:
    void setUp();
    void keysChoose();
    void typedTextNeverChooses_data();
    void typedTextNeverChooses();
    void wheelChoosesOnlyWithTheFocus();
};

void MemberListTest::setUp() {
    ListFixture f;
    QVERIFY(f.list->isEditable());
    QCOMPARE(f.list->insertPolicy(), QComboBox::NoInsert);
    QVERIFY(!f.list->completer());
    // The program's own selection is no choice.
    f.list->setCurrentIndex(3);
    QCOMPARE(f.chosen->count(), 0);
}

void MemberListTest::keysChoose() {
    ListFixture f;
    QTest::keyClick(f.list, Qt::Key_Down);
    QTest::keyClick(f.list, Qt::Key_Down);
    QTest::keyClick(f.list, Qt::Key_Up);
    QCOMPARE(f.chosenIndexes(), (QList<int>{2, 3, 2}));
    QCOMPARE(f.list->currentIndex(), 2);
}

void MemberListTest::typedTextNeverChooses_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finish"); // a key ending the edit, or 0 for the focus leaving
    QTest::newRow("another entry's name, Enter") << "司马懿" << int(Qt::Key_Return);
    QTest::newRow("another entry's name, focus leaves") << "夏侯敦" << 0;
    QTest::newRow("the empty entry's name, keypad Enter") << "空" << int(Qt::Key_Enter);
    QTest::newRow("no such name, focus leaves") << "无名" << 0;
}

void MemberListTest::typedTextNeverChooses() {
    QFETCH(QString, typed);
    QFETCH(int, finish);
    ListFixture f;
    QVERIFY(f.focusList());
    f.type(typed);
    if (finish != 0)
        QTest::keyClick(f.list, static_cast<Qt::Key>(finish));
    QVERIFY(GiveKeyboard(f.other, Qt::TabFocusReason));
    QVERIFY(!f.list->hasFocus());
    QCOMPARE(f.chosen->count(), 0);
    QCOMPARE(f.list->currentIndex(), 1);
    // What was typed stays, and no entry was added for it.
    QCOMPARE(f.list->currentText(), typed);
    QCOMPARE(f.list->count(), 4);
}

void MemberListTest::wheelChoosesOnlyWithTheFocus() {
    ListFixture f;
    QVERIFY(GiveKeyboard(f.other, Qt::TabFocusReason));
    f.turnWheelDown();
    QCOMPARE(f.chosen->count(), 0);
    QCOMPARE(f.list->currentIndex(), 1);
    QVERIFY(f.focusList());
    f.turnWheelDown();
    QCOMPARE(f.chosenIndexes(), QList<int>{2});
    QCOMPARE(f.list->currentIndex(), 2);
}

QTEST_MAIN(MemberListTest)
#include "MemberListTest.moc"
