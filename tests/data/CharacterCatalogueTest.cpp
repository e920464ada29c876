// The character catalogue: its two lookups and the names the lists show.

#include "data/CharacterCatalogue.h"

#include <QCryptographicHash>
#include <QTest>

using velmor::CharacterCatalogue;

namespace {
constexpr int None = -1;
}

class CharacterCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void forward_data();
    void forward();
    void backward_data();
    void backward();
    void backwardInvertsForwardForEveryEntry();
    void names_data();
    void names();
    void duplicatedRunsShareNamesButNotIds();
    void wholeTablePinned();
};

// Every entry pinned, as the lists show it and as a save writes it: one changed name or id byte
// anywhere fails. The digest is SHA-256 over one line per entry, "index<TAB>name<TAB>low high<LF>"
// in UTF-8, taken when the table was checked entry by entry against the game's character list.
void CharacterCatalogueTest::wholeTablePinned() {
    const QStringList names = CharacterCatalogue::Names();
    QCOMPARE(names.size(), CharacterCatalogue::Count);
    QByteArray dump;
    for (int i = 0; i < CharacterCatalogue::Count; ++i) {
        const auto bytes = CharacterCatalogue::Forward(i);
        QVERIFY(bytes);
        dump += QByteArray::number(i) + '\t' + names[i].toUtf8() + '\t' +
                QByteArray::number(bytes->low) + ' ' + QByteArray::number(bytes->high) + '\n';
    }
    QCOMPARE(QCryptographicHash::hash(dump, QCryptographicHash::Sha256).toHex(),
             QByteArray("48276972042f7657594b5077afb85f839d6107cd338adcf3ca86e496c3b36844"));
}

void CharacterCatalogueTest::forward_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("low"); // None: no bytes
    QTest::addColumn<int>("high");
    QTest::newRow("0 empty") << 0 << 255 << 255;
    QTest::newRow("1 first character") << 1 << 1 << 0;
    QTest::newRow("30 end of first run") << 30 << 30 << 0;
    QTest::newRow("31 protagonist") << 31 << 36 << 0;
    QTest::newRow("32 second run") << 32 << 37 << 0;
    QTest::newRow("137 last") << 137 << 142 << 0;
    QTest::newRow("-1 nothing selected") << -1 << None << None;
    QTest::newRow("138 past the end") << 138 << None << None;
}

void CharacterCatalogueTest::forward() {
    QFETCH(int, index);
    QFETCH(int, low);
    QFETCH(int, high);
    const auto bytes = CharacterCatalogue::Forward(index);
    QCOMPARE(bytes.has_value(), low != None);
    if (bytes) {
        QCOMPARE(int(bytes->low), low);
        QCOMPARE(int(bytes->high), high);
    }
}

void CharacterCatalogueTest::backward_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("index"); // None: no entry
    QTest::newRow("255 empty") << 255 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("30") << 30 << 30;
    QTest::newRow("0") << 0 << None;
    QTest::newRow("31") << 31 << None;
    QTest::newRow("35") << 35 << None;
    QTest::newRow("36 protagonist") << 36 << 31;
    QTest::newRow("37") << 37 << 32;
    QTest::newRow("142") << 142 << 137;
    QTest::newRow("143") << 143 << None;
    QTest::newRow("254") << 254 << None;
}

void CharacterCatalogueTest::backward() {
    QFETCH(int, byte);
    QFETCH(int, index);
    QCOMPARE(CharacterCatalogue::Backward(static_cast<std::uint8_t>(byte)).value_or(None), index);
}

void CharacterCatalogueTest::backwardInvertsForwardForEveryEntry() {
    QCOMPARE(int(CharacterCatalogue::Entries().size()), 138);
    int named = 0;
    for (int i = 0; i < CharacterCatalogue::Count; ++i) {
        const auto bytes = CharacterCatalogue::Forward(i);
        QVERIFY(bytes);
        QCOMPARE(CharacterCatalogue::Backward(bytes->low).value_or(None), i);
        QVERIFY2(i == 0 || bytes->high == 0, qPrintable(QString::number(i)));
        QVERIFY(!CharacterCatalogue::Name(i).isEmpty());
    }
    // Every byte value names at most one entry, and exactly the 138 low bytes name one.
    for (int v = 0; v < 256; ++v)
        named += CharacterCatalogue::Backward(static_cast<std::uint8_t>(v)).has_value();
    QCOMPARE(named, 138);
}

void CharacterCatalogueTest::names_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QStringLiteral("空");
    QTest::newRow("7 one character") << 7 << QStringLiteral("荀");
    QTest::newRow("31") << 31 << QStringLiteral("主角");
    QTest::newRow("38 one character again") << 38 << QStringLiteral("荀");
    QTest::newRow("62") << 62 << QStringLiteral("天师精魂");
    QTest::newRow("65 middle dot") << 65 << QStringLiteral("魔·华雄");
    QTest::newRow("74") << 74 << QStringLiteral("魔·严白虎");
    QTest::newRow("89") << 89 << QStringLiteral("祝融夫人");
    QTest::newRow("114 ascii parentheses") << 114 << QStringLiteral("董卓军参谋(1)");
    QTest::newRow("116") << 116 << QStringLiteral("董卓军参谋(3)");
    QTest::newRow("127") << 127 << QStringLiteral("大鹏金翅雕");
    QTest::newRow("137 last") << 137 << QStringLiteral("关羽之母");
}

void CharacterCatalogueTest::names() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QCOMPARE(CharacterCatalogue::Name(index), name);
    QCOMPARE(CharacterCatalogue::Names().at(index), name);
    // The middle dot is U+00B7 and the parentheses are ASCII, as the lists show them.
    if (index == 65)
        QCOMPARE(name.at(1), QChar(0x00B7));
}

void CharacterCatalogueTest::duplicatedRunsShareNamesButNotIds() {
    const QStringList names = CharacterCatalogue::Names();
    QCOMPARE(names.size(), 138);
    QCOMPARE(names.at(1), QStringLiteral("曹操"));
    QCOMPARE(names.at(30), QStringLiteral("孟获"));
    for (int i = 1; i <= 30; ++i) {
        QCOMPARE(names.at(i + 31), names.at(i));
        QCOMPARE(int(CharacterCatalogue::Forward(i + 31)->low), i + 36);
    }
    // Outside the two runs no name repeats.
    for (int i = 62; i < 138; ++i)
        QCOMPARE(names.count(names.at(i)), 1);
}

QTEST_GUILESS_MAIN(CharacterCatalogueTest)
#include "CharacterCatalogueTest.moc"
