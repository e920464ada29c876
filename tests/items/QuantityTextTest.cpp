// What a typed quantity writes: the number at the start of the text, rounded half to even,
// its lowest byte; nothing for text that does not begin with a number.

#include "items/QuantityText.h"

#include <QTest>

class QuantityTextTest : public QObject {
    Q_OBJECT
private slots:
    void quantityByte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("byte"); // -1: no number, nothing to write
        QTest::newRow("digits") << "5" << 5;
        QTest::newRow("two digits") << "99" << 99;
        QTest::newRow("minus one") << "-1" << 255;
        QTest::newRow("minus nine") << "-9" << 247;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("blanks ignored") << " 1 2" << 12;
        QTest::newRow("not a number") << "ab" << -1;
        QTest::newRow("sign alone") << "-" << -1;
        QTest::newRow("point alone") << "." << -1;
        QTest::newRow("letter before digits") << "x9" << -1;
        QTest::newRow("stops at a letter") << "8a" << 8;
        QTest::newRow("trailing point") << "3." << 3;
        QTest::newRow("half to even, down") << "2.5" << 2;
        QTest::newRow("half to even, up") << "3.5" << 4;
        QTest::newRow("point five") << ".5" << 0;
        QTest::newRow("above one half") << ".6" << 1;
        QTest::newRow("negative half") << "-.5" << 0;
        QTest::newRow("negative above half") << "-1.6" << 254;
        QTest::newRow("second point ends") << "1.2.9" << 1;
        QTest::newRow("256 wraps") << "256" << 0;
        QTest::newRow("300") << "300" << 44;
        QTest::newRow("-256") << "-256" << 0;
        QTest::newRow("huge") << QString(400, u'9') << 0;
    }
    void quantityByte() {
        QFETCH(QString, text);
        QFETCH(int, byte);
        const auto q = velmor::QuantityByte(text);
        QCOMPARE(q ? int(*q) : -1, byte);
    }
};

QTEST_GUILESS_MAIN(QuantityTextTest)
#include "QuantityTextTest.moc"
