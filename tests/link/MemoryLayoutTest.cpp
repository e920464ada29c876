// The memory layout: addresses computed by the layout's rules against the game's own numbers,
// and the bounds of the three regions the link may touch.

#include "link/MemoryLayout.h"

#include <QTest>

namespace L = mdlvr::layout;
using L::Field;

// Qt Test runs addresses and insideRegions once per row of the matching _data function, so a new
// case is only a new row. The expected addresses are literals, so a changed base, stride or offset
// in the layout fails a row. The per-region rows of insideRegions take their ends from the layout
// itself and would still pass if a region moved; regionBounds pins those ends to fixed numbers.
class MemoryLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void addresses_data() {
        // A row's values must have exactly the column's type, hence the quint32 casts and the u
        // suffixes.
        QTest::addColumn<quint32>("computed");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("money") << quint32(L::Money) << 0x756882u;
        QTest::newRow("medicine") << quint32(L::Medicine) << 0x75688Au;
        // Team slots count from 1 and are two bytes apart: slot 5 is 0x75688E + 4 * 2 = 0x756896.
        QTest::newRow("team slot 1") << quint32(L::TeamSlot(1)) << 0x75688Eu;
        QTest::newRow("team slot 5") << quint32(L::TeamSlot(5)) << 0x756896u;
        QTest::newRow("inventory count") << quint32(L::InvCount) << 0x7570A8u;
        QTest::newRow("slot 0 codes A") << quint32(L::InventorySlot(L::InvCodeA, 0)) << 0x7570AAu;
        QTest::newRow("slot 0 codes B") << quint32(L::InventorySlot(L::InvCodeB, 0)) << 0x75755Au;
        QTest::newRow("slot 0 quantity") << quint32(L::InventorySlot(L::InvQty, 0)) << 0x757A0Au;
        // One slot index serves three parallel arrays of two-byte entries, 0x4B0 bytes apart. Slot
        // 332 lies 664 (0x298) bytes into each: 0x7570AA + 0x298 = 0x757342.
        QTest::newRow("slot 332 codes A")
            << quint32(L::InventorySlot(L::InvCodeA, 332)) << 0x757342u;
        QTest::newRow("slot 332 codes B")
            << quint32(L::InventorySlot(L::InvCodeB, 332)) << 0x7577F2u;
        QTest::newRow("slot 332 quantity")
            << quint32(L::InventorySlot(L::InvQty, 332)) << 0x757CA2u;
        QTest::newRow("record 0 soul") << quint32(L::RecordField(0, Field::Soul)) << 0x757F04u;
        QTest::newRow("record 0 life") << quint32(L::RecordField(0, Field::LifeCur)) << 0x757F12u;
        QTest::newRow("record 0 insight2")
            << quint32(L::RecordField(0, Field::Insight2)) << 0x757F3Cu;
        QTest::newRow("record 0 skills") << quint32(L::RecordField(0, Field::Skills)) << 0x757F46u;
        QTest::newRow("record 1 life") << quint32(L::RecordField(1, Field::LifeCur)) << 0x758330u;
        QTest::newRow("record 1 attack2")
            << quint32(L::RecordField(1, Field::Attack2)) << 0x75833Eu;
        // Records are 0x41E (1054) bytes apart, as the two life rows show, so record 150 starts
        // 158100 (0x26994) bytes after record 0: 0x757F46 + 0x26994 = 0x77E8DA.
        QTest::newRow("record 150 skills")
            << quint32(L::RecordField(150, Field::Skills)) << 0x77E8DAu;
    }
    void addresses() {
        QFETCH(quint32, computed);
        QFETCH(quint32, expected);
        QCOMPARE(computed, expected);
    }

    // Each region's first and last byte are inside; one byte beyond either end is not; an access
    // counts only when all its bytes lie in one region.
    void insideRegions_data() {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("inside");
        const struct {
            const char* name;
            L::Region region;
        } regions[] = {{"party", L::PartyRegion},
                       {"inventory", L::InventoryRegion},
                       {"characters", L::CharacterRegion}};
        for (const auto& [name, r] : regions) {
            // Puts the region's name into the row name, so a failure tells which region broke.
            auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", name, what);
            };
            row("first byte") << quint32(r.first) << 1 << true;
            row("last byte") << quint32(r.last) << 1 << true;
            row("byte before") << quint32(r.first - 1) << 1 << false;
            row("byte after") << quint32(r.last + 1) << 1 << false;
            row("last two bytes") << quint32(r.last - 1) << 2 << true;
            row("two bytes over the end") << quint32(r.last) << 2 << false;
            row("two bytes over the start") << quint32(r.first - 1) << 2 << false;
            // An empty access is refused even at an address that is inside.
            row("size 0 at the start") << quint32(r.first) << 0 << false;
        }
        QTest::newRow("party region is 22 bytes") << quint32(L::PartyBlock) << 22 << true;
        QTest::newRow("party region is not 23 bytes") << quint32(L::PartyBlock) << 23 << false;
        // The last of these 76 bytes is 0x757F04, where record 0 starts. Both ends are valid but
        // the gap between them is not, so checking the two ends alone would wrongly accept it.
        QTest::newRow("from the inventory into the records")
            << quint32(L::InventoryRegion.last) << 0x4C << false;
        QTest::newRow("address 0") << 0u << 1 << false;
        // Here address + size wraps to 0 in 32 bits, which a careless end comparison could take as
        // inside.
        QTest::newRow("top of the address space") << 0xFFFFFFFFu << 1 << false;
    }
    void insideRegions() {
        QFETCH(quint32, address);
        QFETCH(int, size);
        QFETCH(bool, inside);
        QCOMPARE(L::InsideRegions(address, static_cast<std::size_t>(size)), inside);
    }

    void regionBounds() {
        QCOMPARE(L::PartyRegion.last, 0x756897u); // high byte of team slot 5
        QCOMPARE(L::InventoryRegion.last, 0x757EB9u);
        // The quantity array ends 74 bytes before the first record.
        QCOMPARE(L::CharacterRecord - L::InventoryRegion.last - 1, 74u);
        // The high byte of record 150's first skill word, at 0x77E8DA: the region stops there, not
        // at the end of a full record stride.
        QCOMPARE(L::CharacterRegion.last, 0x77E8DBu);
    }
};

QTEST_GUILESS_MAIN(MemoryLayoutTest)
#include "MemoryLayoutTest.moc"
