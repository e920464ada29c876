// The item table: its invariants over every row, and sample rows spelled out, so a mistyped
// name or code byte fails here rather than in someone's save game.

#include "data/ItemCatalogue.h"

#include <QCryptographicHash>
#include <QSet>
#include <QString>
#include <QTest>
#include <map>
#include <set>
#include <vector>

using velmor::ItemCatalogue;
using velmor::ItemEntry;

// The sample rows carry their four code bytes as one std::vector<int> column, and a test data
// column needs a type known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

QString NameOf(int index) {
    // The name is a string_view, so its length is passed along instead of relying on a terminating
    // null; its bytes are decoded as UTF-8.
    const std::string_view n = ItemCatalogue::Entry(index).name;
    return QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size()));
}

} // namespace

class ItemCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void namesAndKeysAreUnique();
    void highCodeByteFollowsTheIndexRanges();
    void keysRunInSixUnbrokenStretches();
    void onlyTwoPairsShareTheirFirstTwoBytes();
    void everyEntryIsFoundByItsKey();
    void unknownKeysFindNothing_data();
    void unknownKeysFindNothing();
    void sampleEntries_data();
    void sampleEntries();
    void wholeTablePinned();
};

// Every row pinned, not only the samples: one changed name or code byte anywhere fails. The
// digest is SHA-256 over one line per entry, "index<TAB>name<TAB>b1 b2 b3 b4<LF>" in UTF-8, taken
// when the table was checked row by row against the game's item list; a deliberate change of the
// table changes it here too, with the row that changed named in the commit.
void ItemCatalogueTest::wholeTablePinned() {
    QByteArray dump;
    for (int i = 0; i < ItemCatalogue::Count; ++i) {
        const ItemEntry& e = ItemCatalogue::Entry(i);
        // The name goes in as its stored UTF-8 bytes, without a detour through QString. Row 0
        // becomes "0", a tab, 九蓳黄, a tab, then "101 31 0 0" and a line feed.
        dump += QByteArray::number(i) + '\t' + QByteArray(e.name.data(), qsizetype(e.name.size())) +
                '\t';
        // A blank follows each code byte but the last, which gets the line feed. The separators
        // are part of the digested text, so altering them changes the digest even when the table
        // stays the same.
        for (std::size_t b = 0; b < e.code.size(); ++b)
            dump += QByteArray::number(e.code[b]) + (b + 1 < e.code.size() ? ' ' : '\n');
    }
    QCOMPARE(QCryptographicHash::hash(dump, QCryptographicHash::Sha256).toHex(),
             QByteArray("eca6d0ee6dcf1226dc6def568f2cc32792933dda82c46f912e55f014294b1b5c"));
}

void ItemCatalogueTest::namesAndKeysAreUnique() {
    // The size is spelled out because the loops here run to Count: rows added together with a
    // larger Count would otherwise pass this test.
    QCOMPARE(ItemCatalogue::Entries().size(), std::size_t{334});
    QSet<QString> names;
    std::set<std::uint16_t> keys;
    for (int i = 0; i < ItemCatalogue::Count; ++i) {
        const QString name = NameOf(i);
        QVERIFY2(!name.isEmpty(), qPrintable(QString::number(i)));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        // The set's insert returns false in second when the key is already there, so the failure
        // names the later of two rows with the same key.
        QVERIFY2(keys.insert(ItemCatalogue::Entry(i).key()).second, qPrintable(name));
    }
}

void ItemCatalogueTest::highCodeByteFollowsTheIndexRanges() {
    for (int i = 0; i < ItemCatalogue::Count; ++i) {
        // Indices 0 to 175 expect 0, 176 to 294 expect 1, and 295 to 333 expect 2. The last step
        // falls inside a stretch of keys: index 294 has key 511, which is 255 + 1 * 256, and index
        // 295 has key 512, which is 0 + 2 * 256.
        const int expected = i <= 175 ? 0 : i <= 294 ? 1 : 2;
        QCOMPARE(int(ItemCatalogue::Entry(i).code[3]), expected);
    }
}

void ItemCatalogueTest::keysRunInSixUnbrokenStretches() {
    struct Stretch {
        int firstIndex, lastIndex, firstKey, lastKey;
    };
    // Within a stretch, index and key rise together by one; between stretches the key jumps. Index
    // 24 has key 24, but index 25 has key 50, so an index cannot stand in for a key.
    const Stretch stretches[] = {{0, 24, 0, 24},       {25, 83, 50, 108},    {84, 175, 149, 240},
                                 {176, 223, 299, 346}, {224, 281, 399, 456}, {282, 333, 499, 550}};
    int covered = 0;
    for (const Stretch& s : stretches) {
        // Checks the expectations themselves first: a stretch must span as many keys as indices,
        // such as 83 - 25 = 58 and 108 - 50 = 58.
        QCOMPARE(s.lastKey - s.firstKey, s.lastIndex - s.firstIndex);
        for (int i = s.firstIndex; i <= s.lastIndex; ++i, ++covered)
            QCOMPARE(int(ItemCatalogue::Entry(i).key()), s.firstKey + (i - s.firstIndex));
    }
    // The six lengths 25, 59, 92, 48, 58 and 52 add up to 334, so a row left out of the stretches
    // shows up here.
    QCOMPARE(covered, ItemCatalogue::Count);
}

void ItemCatalogueTest::onlyTwoPairsShareTheirFirstTwoBytes() {
    std::map<std::pair<int, int>, std::vector<int>> byPair;
    for (int i = 0; i < ItemCatalogue::Count; ++i) {
        const auto& c = ItemCatalogue::Entry(i).code;
        // Indices are appended in rising order, which is why the expected lists below must be in
        // rising order too.
        byPair[{c[0], c[1]}].push_back(i);
    }
    std::map<std::pair<int, int>, std::vector<int>> shared;
    for (const auto& [pair, indices] : byPair)
        if (indices.size() > 1)
            shared[pair] = indices;
    // The first two code bytes alone cannot identify an item. Rows 29 and 31 both start with 68 31
    // and differ in the third byte, 54 against 56.
    const std::map<std::pair<int, int>, std::vector<int>> expected = {{{68, 31}, {29, 31}},
                                                                      {{75, 31}, {321, 322}}};
    QVERIFY(shared == expected);
}

void ItemCatalogueTest::everyEntryIsFoundByItsKey() {
    for (int i = 0; i < ItemCatalogue::Count; ++i) {
        const auto& c = ItemCatalogue::Entry(i).code;
        // The lookup takes the last two code bytes, low byte first. Comparing with a filled
        // optional makes a lookup that finds nothing fail as well as one that finds another row.
        QCOMPARE(ItemCatalogue::FindByCode(c[2], c[3]), std::optional<int>(i));
    }
}

void ItemCatalogueTest::unknownKeysFindNothing_data() {
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // A key is low + 256 * high. These rows give 25, between keys 24 and 50; 298, one before 299;
    // and 551, one past the last key, 550.
    QTest::newRow("gap after the first stretch") << 25 << 0;
    QTest::newRow("gap before the first high-1 key") << 42 << 1;
    QTest::newRow("just past the last entry") << 39 << 2;
    QTest::newRow("high byte 3") << 0 << 3;
    QTest::newRow("all ones") << 255 << 255;
    // 187 with high byte 0 is 暴雨枪; with 2 it is no item.
    QTest::newRow("right low byte, wrong high byte") << 187 << 2;
}

void ItemCatalogueTest::unknownKeysFindNothing() {
    QFETCH(int, low);
    QFETCH(int, high);
    QCOMPARE(ItemCatalogue::FindByCode(std::uint8_t(low), std::uint8_t(high)), std::nullopt);
}

void ItemCatalogueTest::sampleEntries_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::vector<int>>("code");
    const auto row = [](const char* what, int index, const char* name, std::vector<int> code) {
        // The values must follow the order of the columns above: index, name, code.
        QTest::newRow(what) << index << QString::fromUtf8(name) << code;
    };
    row("first, rare character 蓳", 0, "九蓳黄", {101, 31, 0, 0});
    row("second", 1, "河沙散", {102, 31, 1, 0});
    row("end of first stretch", 24, "神瞳散", {120, 0, 24, 0});
    row("start of second stretch", 25, "包子", {113, 23, 50, 0});
    row("shares 68 31 (a)", 29, "英雄醉", {68, 31, 54, 0});
    row("shares 68 31 (b)", 31, "左传春秋", {68, 31, 56, 0});
    row("only code byte 2 of 175", 122, "暴雨枪", {128, 175, 187, 0});
    row("last with high byte 0 but one", 174, "八角锤", {211, 7, 239, 0});
    row("last with high byte 0", 175, "乌金锤", {115, 1, 240, 0});
    row("first with high byte 1", 176, "锁链甲", {172, 15, 43, 1});
    row("rare character 紻", 227, "凤凰联紻扣", {82, 31, 146, 1});
    row("rare character 瑀", 229, "苡瑀巾", {84, 31, 148, 1});
    row("rare character 鸰", 231, "紫玉金鸰冠", {147, 31, 150, 1});
    row("first of the last stretch", 282, "太平要术", {96, 31, 243, 1});
    row("shares 75 31 (a)", 321, "天灵丹", {75, 31, 26, 2});
    row("shares 75 31 (b)", 322, "焦尾琴", {75, 31, 27, 2});
    row("hyphen 魏", 331, "给蜀国的回信-魏", {10, 32, 36, 2});
    row("hyphen 吴", 332, "给蜀国的回信-吴", {11, 32, 37, 2});
    row("last", 333, "楼船", {136, 31, 38, 2});
}

void ItemCatalogueTest::sampleEntries() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(std::vector<int>, code);
    const ItemEntry& e = ItemCatalogue::Entry(index);
    QCOMPARE(NameOf(index), name);
    // The bytes are widened to int to match the column's type, so 211 is compared as 211 and a
    // failed row reads as numbers.
    const std::vector<int> actual(e.code.begin(), e.code.end());
    QCOMPARE(actual, code);
}

// Needs no GUI application. The moc include must follow the class, since Q_OBJECT is used inside
// this source file.
QTEST_GUILESS_MAIN(ItemCatalogueTest)
#include "ItemCatalogueTest.moc"
