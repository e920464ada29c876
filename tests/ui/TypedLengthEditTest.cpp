// The typed-length box: the limit holds for what the user types and pastes, never for text the
// program sets, and a paste that had to be cut is told.

#include "ui/TypedLengthEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using velmor::TypedLengthEdit;

// Drives a real TypedLengthEdit with simulated keys and clipboard pastes, then checks its text,
// cursor, limit and pasteCut signals. The table-driven test builds a fresh box for each row, so no
// text or signal carries over between cases. A separate test mixes setText, insert and Backspace
// on one box, where each step starts from the text the last one left.
class TypedLengthEditTest : public QObject {
    Q_OBJECT
private slots:
    void edits_data();
    void edits();
    void programTextStaysWhole();
};

void TypedLengthEditTest::edits_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("from"); // selection start, or the cursor when `length` is 0
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("paste"); // pasted from the clipboard, else typed key by key
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("cut"); // pasteCut's inserted and kept, empty: none
    // A row with this empty list expects no pasteCut at all; any other row lists exactly two
    // strings, which edits() reads by index.
    const QStringList none;
    QTest::newRow("typed up to the limit") << 2 << "" << 0 << 0 << false << "12"
                                           << "12" << 2 << none;
    QTest::newRow("a key beyond the limit is refused") << 2 << "12" << 2 << 0 << false << "3"
                                                       << "12" << 2 << none;
    QTest::newRow("keys beyond the limit, one by one") << 2 << "" << 0 << 0 << false << "1234"
                                                       << "12" << 2 << none;
    QTest::newRow("a key replaces the selection") << 2 << "12" << 0 << 2 << false << "7"
                                                  << "7" << 1 << none;
    QTest::newRow("a paste that fits") << 2 << "" << 0 << 0 << true << "34"
                                       << "34" << 2 << none;
    QTest::newRow("a paste cut to the room left") << 2 << "" << 0 << 0 << true << "12345"
                                                  << "12" << 2 << QStringList{"12345", "12"};
    // The room is 2 - 1 = 1, so only "3" goes in at the cursor, giving "31" with the cursor after
    // the new character.
    QTest::newRow("a paste before the text keeps the text") << 2 << "1" << 0 << 0 << true << "345"
                                                            << "31" << 1 << QStringList{"345", "3"};
    // The selected characters count as room: replacing both leaves 2 free, and "123" is cut to
    // "12".
    QTest::newRow("a paste replacing the selection") << 2 << "99" << 0 << 2 << true << "123"
                                                     << "12" << 2 << QStringList{"123", "12"};
    // An empty second string still makes a list of two, so the signal is expected even though
    // nothing was inserted.
    QTest::newRow("a paste into a full box keeps nothing") << 2 << "12" << 2 << 0 << true << "34"
                                                           << "12" << 2 << QStringList{"34", ""};
    QTest::newRow("a wider box") << 5 << "1" << 1 << 0 << true << "234567"
                                 << "12345" << 5 << QStringList{"234567", "2345"};
    // A number the program put in, longer than the limit: a character may be replaced or
    // removed, none added.
    QTest::newRow("a long read value: one character replaced")
        << 2 << "105" << 0 << 1 << false << "9"
        << "905" << 1 << none;
    QTest::newRow("a long read value: a key added is refused")
        << 2 << "105" << 3 << 0 << false << "4"
        << "105" << 3 << none;
    // Without the selection "05" already fills the limit of 2, yet the one replaced character
    // gives room for one: "77" is cut to "7" and the length stays 3.
    QTest::newRow("a long read value: a paste over one character")
        << 2 << "105" << 0 << 1 << true << "77"
        << "705" << 1 << QStringList{"77", "7"};
}

void TypedLengthEditTest::edits() {
    QFETCH(int, limit);
    QFETCH(QString, start);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QStringList, cut);
    TypedLengthEdit box(limit, nullptr);
    box.setText(start);
    if (length > 0)
        box.setSelection(from, length);
    else
        box.setCursorPosition(from);
    // Attached after the setup, so only signals from the input itself are counted.
    QSignalSpy cuts(&box, &TypedLengthEdit::pasteCut);
    if (paste) {
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(&box, input);
    }
    QCOMPARE(box.text(), text);
    QCOMPARE(box.cursorPosition(), cursor);
    QCOMPARE(box.typedMaxLength(), limit);
    // The count comes first because a failed QCOMPARE returns, which keeps first() below from
    // running on an empty list.
    QCOMPARE(cuts.size(), cut.isEmpty() ? 0 : 1);
    if (!cut.isEmpty()) {
        QCOMPARE(cuts.first().at(0).toString(), cut[0]);
        QCOMPARE(cuts.first().at(1).toString(), cut[1]);
    }
}

void TypedLengthEditTest::programTextStaysWhole() {
    TypedLengthEdit box(2, nullptr);
    QSignalSpy cuts(&box, &TypedLengthEdit::pasteCut);
    box.setText(QStringLiteral("12345"));
    QCOMPARE(box.text(), QStringLiteral("12345"));
    box.insert(QStringLiteral("6")); // a program's insert is held to the limit like a key
    QCOMPARE(box.text(), QStringLiteral("12345"));
    // Removing must work even while the text is over the limit: five characters become four, still
    // more than 2.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), QStringLiteral("1234"));
    box.setText(QStringLiteral("999999"));
    QCOMPARE(box.text(), QStringLiteral("999999"));
    // The spy has watched since before the first setText, so neither the long texts nor the
    // refused insert may report a cut paste.
    QCOMPARE(cuts.size(), 0);
}

// Widgets and the clipboard need an application object, which this main creates before the tests
// run.
QTEST_MAIN(TypedLengthEditTest)
#include "TypedLengthEditTest.moc"
