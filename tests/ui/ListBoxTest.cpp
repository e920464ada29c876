// The list box: a chosen row is the selected index and announces itself at once, by the user or
// by the program; nothing gets chosen by itself; a choice can be replaced but not taken away;
// rows are filled in one go, never edited, and can be held to one height and one top row.

#include "ui/ListBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using velmor::ListBox;

namespace {

QStringList Numbered(int n) {
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("行 %1").arg(i);
    return rows;
}

} // namespace

class ListBoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ListBox> list;

    void click(int row, Qt::KeyboardModifiers keys = {}) {
        const QModelIndex at = list->model()->index(row, 0);
        list->scrollTo(at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualRect(at).center());
    }

private slots:
    // One list shown for the whole run (a window's first exposure costs seconds under Wine),
    // its rows and choice made afresh for each test.
    void initTestCase() {
        list = std::make_unique<ListBox>(nullptr);
        list->resize(160, 120);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    }
    void init() {
        list->clear();
        list->setRowHeight(0);
        list->addRows(Numbered(40));
        list->setTopIndex(0);
        QVERIFY(!list->currentIndex().isValid());
    }
    void cleanupTestCase() { list.reset(); }

    void rowsAreAddedInOneGoAndCleared() {
        ListBox fresh(nullptr);
        QSignalSpy inserted(fresh.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(fresh.model(), &QAbstractItemModel::modelReset);
        fresh.addRows({QStringLiteral("甲"), QStringLiteral("乙")});
        fresh.addRows({QStringLiteral("丙")});
        QCOMPARE(fresh.rows(), (QStringList{"甲", "乙", "丙"}));
        QCOMPARE(fresh.count(), 3);
        QCOMPARE(fresh.text(2), QStringLiteral("丙"));
        QCOMPARE(fresh.text(3), QString());
        // One change of the model per call, not one per row.
        QCOMPARE(inserted.size() + reset.size(), 2);
        fresh.setListIndex(1);
        fresh.clear();
        QCOMPARE(fresh.count(), 0);
        QCOMPARE(fresh.ListIndex(), -1);
    }

    void startsWithNothingChosenAndFocusChoosesNothing() {
        QCOMPARE(list->ListIndex(), -1);
        // Focus arriving as the Tab key brings it, sent to the list itself.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(list.get(), &in);
        QVERIFY(!list->currentIndex().isValid());
        QCOMPARE(list->ListIndex(), -1);
        // The keyboard's first step chooses the first row.
        QSignalSpy clicks(list.get(), &ListBox::Click);
        QTest::keyClick(list.get(), Qt::Key_Down);
        QCOMPARE(list->ListIndex(), 0);
        QCOMPARE(clicks.size(), 1);
    }

    void programChoiceClicksAtOnce() {
        QSignalSpy clicks(list.get(), &ListBox::Click);
        int seen = -2;
        QObject scope; // the connection ends with this test
        connect(list.get(), &ListBox::Click, &scope, [&] { seen = list->ListIndex(); });
        list->setListIndex(7);
        // Before setListIndex returns, with the row already chosen.
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(seen, 7);
        QCOMPARE(list->ListIndex(), 7);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
        list->setListIndex(-1);
        QCOMPARE(list->ListIndex(), -1);
        QVERIFY(!list->currentIndex().isValid());
        list->setListIndex(40); // past the last row: nothing chosen
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(clicks.size(), 1);
    }

    void clickingTheChosenRowClicksAgain() {
        QSignalSpy clicks(list.get(), &ListBox::Click);
        click(3);
        QCOMPARE(list->ListIndex(), 3);
        click(3);
        QCOMPARE(list->ListIndex(), 3);
        QCOMPARE(clicks.size(), 2);
        click(4);
        QCOMPARE(clicks.size(), 3);
    }

    void choiceCanBeReplacedNotTakenAway() {
        click(2);
        click(2, Qt::ControlModifier);
        QCOMPARE(list->ListIndex(), 2);
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list.get(), Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(list->ListIndex(), 2);
        click(5, Qt::ControlModifier);
        QCOMPARE(list->ListIndex(), 5);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    }

    void rowsAreNotEdited() {
        const QModelIndex at = list->model()->index(1, 0);
        QVERIFY(!(list->model()->flags(at) & Qt::ItemIsEditable));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
        QTest::keyClick(list.get(), Qt::Key_F2);
        QVERIFY(!list->findChild<QLineEdit*>()); // no editor opened over the row
        QCOMPARE(list->text(1), QStringLiteral("行 1"));
    }

    void rowHeightAndTopRow() {
        list->setRowHeight(23);
        QCOMPARE(list->sizeHintForRow(0), 23);
        QTRY_COMPARE(list->visualRect(list->model()->index(1, 0)).height(), 23);
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 10);
        list->setTopIndex(10);
        QCOMPARE(list->TopIndex(), 10);
        QCOMPARE(list->indexAt(QPoint(2, 2)).row(), 10);
        list->setRowHeight(0); // back to what the text needs
        QVERIFY(list->sizeHintForRow(0) != 23 || list->fontMetrics().height() + 4 == 23);
    }
};

QTEST_MAIN(ListBoxTest)
#include "ListBoxTest.moc"
