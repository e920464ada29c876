// The generals recall guide and the item pick-up guide: their built-in texts read back into
// entries and compared with the tables the pages are written from, and the faction buttons.

#include "guides/GuideTexts.h"

#include "guides/GeneralsGuidePanel.h"
#include "guides/PickupGuidePanel.h"
#include "ui/Look.h"

#include <QCryptographicHash>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <iterator>

using velmor::GeneralsGuidePanel;
using velmor::PickupGuidePanel;
using velmor::guides::GuideText;
using velmor::guides::StoredBytes;
using velmor::guides::StoredText;

Q_DECLARE_METATYPE(GuideText)

namespace {

// One entry of a generals guide as the page's table gives it.
struct Entry {
    QString numeral;
    QString afterNumeral; // "、", or "：" where the heading says so
    QString name;
    QString place;
    QString condition;
    QString changes;
    int steps = 0;
    bool changesOnMarkerLine = false;

    bool operator==(const Entry&) const = default;
};

QString Describe(const Entry& e) {
    return QStringLiteral("%1%2%3 | %4 | %5 | %6%7 | steps %8")
        .arg(e.numeral, e.afterNumeral, e.name, e.place, e.condition, e.changes,
             e.changesOnMarkerLine ? QStringLiteral(" (marker line)") : QString())
        .arg(e.steps);
}

struct Page {
    QString mark;       // "◎" or, on the page of the other generals, "◎ "
    QString virtueWord; // the first virtue as the changes marker names it
    QList<Entry> entries;
    QSet<QString> oneGapBefore; // entries preceded by one empty line instead of two
};

const QString Intel = QStringLiteral("智能");
const QString Wisdom = QStringLiteral("智慧");

Entry E(const char* numeral, const char* after, const char* name, const char* place,
        const char* condition, const char* changes, int steps, bool onMarkerLine = false) {
    return {QString::fromUtf8(numeral),
            QString::fromUtf8(after),
            QString::fromUtf8(name),
            QString::fromUtf8(place),
            QString::fromUtf8(condition),
            QString::fromUtf8(changes),
            steps,
            onMarkerLine};
}

Page WeiPage() {
    return {
        QStringLiteral("◎"),
        Intel,
        {
            E("一", "、", "许褚", "「许家村」。", "无。", "智慧－１０、勇气＋１０。", 3),
            E("二", "、", "典韦", "「睢阳」。", "勇气高于９０（含）。", "智慧－５、勇气＋１０。",
              7),
            E("三", "、", "荀□", "「长安」道观书房。", "智慧高于７０（含）。",
              "智慧＋１５、医术＋１０。", 3),
            E("四", "、", "司马懿", "「邺城王殿」。", "智慧高于９０（含）、仁德高于５０（含）。",
              "智慧＋２０、仁德－５、医术＋１０。", 3),
            E("五", "、", "贾诩", "「南阳」。", "智慧低于７０（含）。", "智慧＋２０、勇气－１０。",
              8),
            E("六", "、", "夏侯敦", "「夏侯敦军营」。", "勇气高于８０（含）。", "勇气＋１０。", 7),
            E("七", "：", "张辽", "「虎牢关」。（洛阳左下方）", "勇气高于９０（含）。",
              "智慧＋５、勇气＋１０。", 5),
            E("八", "：", "曹操", "「乌林」。", "勇气高于１００（含）。",
              "智慧＋５、仁德－１０、勇气＋１０。", 3),
        },
        {QStringLiteral("曹操")}};
}

Page ShuPage() {
    return {
        QStringLiteral("◎"),
        Wisdom,
        {
            E("一", "、", "黄忠", "「长沙」。", "勇气高于６０（含）。", "智慧＋５、勇气＋１０。",
              4),
            E("二", "、", "马良", "「襄阳」。", "无。", "智慧＋１５、仁德＋１０、医术＋１０。", 5),
            E("三", "、", "诸葛亮", "「成都王殿」。", "智慧高于８０（含）、仁德高于８０（含）。",
              "智慧＋２５、仁德＋１５、医术＋１０。", 2),
            E("四", "、", "马超", "「武威」。", "勇气高于９０（含）。", "智慧－５、勇气＋１０。",
              4),
            E("五", "、", "赵云", "「北平」。", "仁德高于８０（含）。", "仁德＋１０、勇气＋１０。",
              4),
            E("六", "、", "张飞", "「下邳」。", "胜场数超过５０、杀敌数超过２００人。",
              "智慧－１０、勇气＋２０。", 5),
            E("七", "、", "关羽", "「解良」。", "仁德高于８０（含）。", "仁德＋１０、勇气＋１０。",
              9),
            E("八", "、", "刘备", "「江夏」。", "仁德高于１００（含）。", "仁德＋２０。", 9),
        },
        {}};
}

Page WuPage() {
    return {QStringLiteral("◎"),
            Intel,
            {
                E("一", "、", "鲁肃", "「长沙」。", "仁德高于７５（含）。",
                  "智慧＋１０、仁德＋１０、医术＋１０。", 3),
                E("二", "、", "太史慈", "「北海」。", "无。", "仁德＋１０、勇气＋１０。", 5),
                E("三", "、", "黄盖", "「武陵」。", "勇气高于９０（含）。", "勇气＋１０。", 4),
                E("四", "、", "陆逊", "「八卦石阵」。", "特殊物品超过３０％（含）以上。",
                  "智慧＋１０。", 5),
                E("五", "、", "吕蒙", "「武陵」。", "智慧高于８０（含）。",
                  "智慧＋１０、勇气＋１０。", 3),
                E("六", "、", "甘宁", "「新野」。", "勇气高于９０（含）。",
                  "仁德－５、勇气＋１０。", 3),
                E("七", "、", "周瑜", "「建业王殿」。", "智慧高于７０（含）、仁德高于５０（含）。",
                  "智慧＋１５、勇气＋５、医术＋１０。", 4),
                E("八", "、", "孙权", "「柴桑」。", "智慧高于１００（含）。",
                  "智慧＋１０、仁德＋１０、勇气＋５。", 5),
                E("九", "、", "孙尚香", "「建业王殿」。", "无。",
                  "智慧－５、勇气＋１０、医术＋１０。", 6),
            },
            {}};
}

Page OthersPage() {
    return {QStringLiteral("◎ "),
            Intel,
            {
                E("一", "、", "张角", "「巨鹿村」。", "无。",
                  "智慧＋１０、仁德－１０、医术＋１０。", 7),
                E("二", "、", "孟获", "「南蛮村庄」。", "无。", "智慧－１０、勇气＋１０。", 8),
                E("三", "、", "华陀", "成都、建业、邺城、长安、武威，在这五个城中飘游不定。",
                  "仁德高于７０（含）。", "仁德＋２０、勇气－１０、医术＋５０。", 5),
                E("四", "、", "貂蝉", "「洛阳」。", "无。",
                  "智慧＋１０、仁德＋１０、勇气－１５、医术＋１０。。", 7, true),
                E("五", "、", "吕布", "『洛阳』。", "", "智慧－１５、仁德－１５、勇气＋２５。", 6),
            },
            {}};
}

// The lines of a stored text, without their CR LF; empty when a line break is anything else.
QStringList CrLfLines(const QString& text, QString* problem) {
    if (!text.endsWith(QStringLiteral("\r\n"))) {
        *problem = QStringLiteral("the text does not end with CR LF");
        return {};
    }
    QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(u'\r') || lines[i].contains(u'\n')) {
            *problem = QStringLiteral("line %1 holds a lone CR or LF").arg(i + 1);
            return {};
        }
    }
    return lines;
}

int FullWidthDigit(QChar c) {
    return c >= u'１' && c <= u'９' ? c.unicode() - u'０' : -1;
}

// Reads a generals guide back into its entries; every departure from the entry format is
// reported in `problems` with the line it was found on.
struct ParsedGuide {
    QList<Entry> entries;
    QList<int> gapsBefore; // empty lines before each entry after the first
    QStringList problems;
};

ParsedGuide ParseGuide(const QString& text, const Page& page) {
    ParsedGuide out;
    QString problem;
    const QStringList raw = CrLfLines(text, &problem);
    if (!problem.isEmpty()) {
        out.problems << problem;
        return out;
    }
    QStringList lines;
    for (const QString& l : raw)
        lines << (l.endsWith(u' ') ? l.chopped(1) : l);

    const QRegularExpression heading(QStringLiteral("^([一二三四五六七八九])([、：])(.+)：$"));
    const QString placeMark = page.mark + QStringLiteral("出现地点：");
    const QString processMark = page.mark + QStringLiteral("过程：");
    const QString conditionMark = page.mark + QStringLiteral("加入条件：");
    const QString changesMark =
        page.mark +
        QStringLiteral("加入后，四大属性（%1、仁德、勇气、医术）的变化：").arg(page.virtueWord);

    int i = 0;
    auto fail = [&](const QString& what) {
        out.problems << QStringLiteral("line %1: %2: \"%3\"")
                            .arg(i + 1)
                            .arg(what, i < lines.size() ? lines[i] : QStringLiteral("<end>"));
    };
    auto take = [&](const QString& mark, QString* rest) {
        if (i >= lines.size() || !lines[i].startsWith(mark)) {
            fail(QStringLiteral("expected \"%1\"").arg(mark));
            return false;
        }
        *rest = lines[i++].mid(mark.size());
        return true;
    };

    while (i < lines.size()) {
        if (!out.entries.isEmpty()) {
            int gap = 0;
            while (i < lines.size() && lines[i].isEmpty())
                ++gap, ++i;
            out.gapsBefore << gap;
        }
        const auto h = heading.match(i < lines.size() ? lines[i] : QString());
        if (!h.hasMatch()) {
            fail(QStringLiteral("expected a heading"));
            return out;
        }
        ++i;
        Entry e;
        e.numeral = h.captured(1);
        e.afterNumeral = h.captured(2);
        e.name = h.captured(3);
        QString rest;
        if (!take(placeMark, &e.place) || !take(processMark, &rest))
            return out;
        if (!rest.isEmpty())
            fail(QStringLiteral("text after the process marker"));

        int subItems = 0;
        while (i < lines.size() && !lines[i].startsWith(conditionMark)) {
            const QString& l = lines[i];
            if (l.size() > 2 && l[1] == u'、' && FullWidthDigit(l[0]) > 0) {
                if (FullWidthDigit(l[0]) != e.steps + 1)
                    fail(QStringLiteral("step out of order"));
                ++e.steps;
                subItems = 0;
            } else if (l.size() > 3 && l[0] == u'（' && l[2] == u'）' && FullWidthDigit(l[1]) > 0) {
                if (e.steps == 0 || FullWidthDigit(l[1]) != subItems + 1)
                    fail(QStringLiteral("sub-item out of order"));
                ++subItems;
            } else if (!l.startsWith(QStringLiteral("注：")) || l.size() == 2) {
                fail(QStringLiteral("neither a step, a sub-item nor a note"));
            }
            ++i;
        }
        if (!take(conditionMark, &e.condition) || !take(changesMark, &e.changes))
            return out;
        e.changesOnMarkerLine = !e.changes.isEmpty();
        if (!e.changesOnMarkerLine) {
            if (i >= lines.size() || lines[i].isEmpty()) {
                fail(QStringLiteral("expected the virtue changes"));
                return out;
            }
            e.changes = lines[i++];
        }
        out.entries << e;
    }
    return out;
}

const QStringList FirstWeiEntry = {
    QStringLiteral("一、许褚： "),
    QStringLiteral("◎出现地点：「许家村」。 "),
    QStringLiteral("◎过程： "),
    QStringLiteral("１、前往「许家村」，进去许褚家后，他会跑去破庙打盗贼。"),
    QStringLiteral("２、帮许褚打退盗贼后，再回许褚家跟许褚一段剧情对话，许褚就会前往「邺城」。"),
    QStringLiteral("３、再去「邺城王殿」，即可找许褚加入。 "),
    QStringLiteral("◎加入条件：无。 "),
    QStringLiteral("◎加入后，四大属性（智能、仁德、勇气、医术）的变化： "),
    QStringLiteral("智慧－１０、勇气＋１０。 "),
};

struct PickupRow {
    const char* place;
    const char* spot;
    const char* find;
};

const PickupRow PickupTable[] = {
    {"武威城", "城门口右边地上的树枝", "文王挂签"},
    {"武威城", "马腾家右边的断石旁", "机关图"},
    {"南阳城", "南阳内城右上角小树下", "文王挂签"},
    {"华山", "左边堆放的木柴", "文王挂签"},
    {"华山", "山顶的右边树上", "曼陀罗果"},
    {"新野城", "武器店内", "机关图"},
    {"新野城", "衙门内的严肃牌下", "文王挂签"},
    {"武陵城", "在书店与酒楼间的木柴下", "文王挂签"},
    {"解良", "民房左边的木柴", "文王挂签"},
    {"长安城", "算命台上", "文王挂签"},
    {"长安城", "道观神桌上", "文王挂签"},
    {"长安城", "珠宝店旁的药架", "铃鼓"},
    {"长安城", "道观书房右书架", "文王挂签"},
    {"洛阳城", "珠宝店门口招牌下", "文王挂签"},
    {"洛阳城", "天香阁内的石头", "彩带"},
    {"洛阳城", "赌场内连赢三把（赌金一次3000两）", "碧烟棠"},
    {"成都城", "药店门口得药架上", "文王挂签"},
    {"成都城", "民房一的右边书架上", "文王挂签"},
    {"成都城", "民房二的右上角画筒", "机关图"},
    {"八卦阵", "石阵内右上角的石柱下", "文王挂签"},
    {"山越", "蛮荒丛林的中间草丛", "文王挂签"},
    {"山越", "蛮荒深山左下角的大树的右边树根", "干苔"},
    {"山越", "山越营地茅草堆的左下角", "晶矿"},
    {"长沙", "马厩内的饲料草内", "文王挂签"},
    {"长沙", "民房的酒瓮", "文王挂签"},
    {"长沙", "书店右上角的书柜", "机关图"},
    {"长沙", "鲁肃家大厅的书柜", "机关图"},
    {"长沙", "鲁肃家前庭水池中", "晶矿"},
    {"建业城", "建业内城情报官后的大香炉", "文王挂签"},
    {"建业城", "珠宝店门口左边石柱下", "文王挂签"},
    {"襄阳城", "马良家左边椅子上的花瓶", "文王挂签"},
    {"许家村", "村口的石蛙", "文王挂签"},
    {"许家村", "许褚家的木柴", "文王挂签"},
    {"许家村", "村北破庙右石狮子旁的草丛", "文王挂签"},
    {"许家村", "村北破庙内神像旁的白色瓶子", "1000两"},
    {"许家村", "民房内的牌位", "清香"},
    {"睢阳城", "珠宝店门口上方的瓶子", "机关图"},
    {"睢阳城", "李府密室", "机关图"},
    {"睢阳城", "刘家的牌位", "文王挂签"},
    {"睢阳城", "民房柴堆", "文王挂签"},
    {"睢阳城", "民房香炉", "清香"},
    {"下邳城", "药材店旁的铺子上", "文王挂签"},
    {"北海", "草药店旁的药架上", "文王挂签"},
    {"邺城", "民房上右边架子上", "机关图"},
    {"邺城", "帮小孩拼图", "风车"},
    {"邺城", "民房二帮忙买药", "海螺"},
    {"南蛮", "骷髅十字架下", "枯血藤"},
    {"南蛮", "民房二的书柜", "文王挂签"},
    {"匈奴", "主帐内的左上角箭袋", "文王挂签"},
    {"匈奴", "匈奴北区市集的右下角箭袋", "文王挂签"},
};

// What a text box shows for a stored text: CR LF become paragraph breaks.
QString AsShown(const QString& stored) {
    return QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

Q_DECLARE_METATYPE(Page)

class GuideTextsTest : public QObject {
    Q_OBJECT
private slots:
    void generalsGuidesMatchTheirTables_data();
    void generalsGuidesMatchTheirTables();
    void storedTextsAreCrLfLinesWithOneTrailingSpace_data();
    void storedTextsAreCrLfLinesWithOneTrailingSpace();
    void firstWeiEntryIsWordForWord();
    void everyTextIsPinnedByteForByte_data();
    void everyTextIsPinnedByteForByte();
    void pickupGuideMatchesItsTable();
    void pagesAreLaidOutAndColoured();
    void factionButtonsReplaceTheWholeGuide();
    void pickupPageShowsItsText();
};

void GuideTextsTest::generalsGuidesMatchTheirTables_data() {
    QTest::addColumn<GuideText>("text");
    QTest::addColumn<Page>("page");
    QTest::newRow("魏") << GuideText::Wei << WeiPage();
    QTest::newRow("蜀") << GuideText::Shu << ShuPage();
    QTest::newRow("吴") << GuideText::Wu << WuPage();
    QTest::newRow("其他") << GuideText::Others << OthersPage();
}

void GuideTextsTest::generalsGuidesMatchTheirTables() {
    QFETCH(GuideText, text);
    QFETCH(Page, page);
    const ParsedGuide parsed = ParseGuide(StoredText(text), page);
    QVERIFY2(parsed.problems.isEmpty(), qPrintable(parsed.problems.join(u'\n')));
    QCOMPARE(parsed.entries.size(), page.entries.size());
    for (int n = 0; n < page.entries.size(); ++n) {
        const Entry& got = parsed.entries[n];
        const Entry& want = page.entries[n];
        QVERIFY2(got == want, qPrintable(QStringLiteral("entry %1\n   got: %2\n  want: %3")
                                             .arg(n + 1)
                                             .arg(Describe(got), Describe(want))));
        if (n > 0)
            QCOMPARE(parsed.gapsBefore[n - 1], page.oneGapBefore.contains(want.name) ? 1 : 2);
    }
}

void GuideTextsTest::storedTextsAreCrLfLinesWithOneTrailingSpace_data() {
    QTest::addColumn<GuideText>("text");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QList<int>>("withoutSpace"); // 1-based lines that end without a space
    QTest::newRow("魏") << GuideText::Wei << 117 << QList<int>{4, 5};
    QTest::newRow("蜀") << GuideText::Shu << 136 << QList<int>{};
    QTest::newRow("吴") << GuideText::Wu << 136 << QList<int>{};
    QTest::newRow("其他") << GuideText::Others << 119 << QList<int>{};
    QTest::newRow("pick-up") << GuideText::Pickup << 50 << QList<int>{50};
}

void GuideTextsTest::storedTextsAreCrLfLinesWithOneTrailingSpace() {
    QFETCH(GuideText, text);
    QFETCH(int, lineCount);
    QFETCH(QList<int>, withoutSpace);
    const QByteArray bytes = StoredBytes(text);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes); // valid UTF-8 throughout
    QString problem;
    const QStringList lines = CrLfLines(QString::fromUtf8(bytes), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(lines.size(), lineCount);
    for (int n = 1; n <= lines.size(); ++n) {
        const QString& l = lines[n - 1];
        const bool spaced = !l.isEmpty() && !withoutSpace.contains(n);
        const bool ok =
            spaced ? l.endsWith(u' ') && !l.endsWith(QStringLiteral("  ")) : !l.endsWith(u' ');
        QVERIFY2(ok, qPrintable(QStringLiteral("line %1 \"%2\"").arg(n).arg(l)));
    }
}

void GuideTextsTest::firstWeiEntryIsWordForWord() {
    const QStringList lines = StoredText(GuideText::Wei).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.mid(0, FirstWeiEntry.size()), FirstWeiEntry);
    QCOMPARE(lines.value(FirstWeiEntry.size()), QString()); // the gap before 典韦
}

// One changed character anywhere in a text changes its digest. The digests are of the texts as
// written for the pages; a deliberate change of a text comes with its new digest here.
void GuideTextsTest::everyTextIsPinnedByteForByte_data() {
    QTest::addColumn<GuideText>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QByteArray>("sha256");
    QTest::newRow("魏") << GuideText::Wei << 5757
                        << QByteArray(
                               "18d30dd946d3b14d4739c2ba9b31cf21087ce73aea2cc1f33460d11335e623c9");
    QTest::newRow("蜀") << GuideText::Shu << 7060
                        << QByteArray(
                               "d7c4bd4499b5cd9e11fc0a95d8c11465078bac38e4728c8a7a33917b172b0107");
    QTest::newRow("吴") << GuideText::Wu << 6833
                        << QByteArray(
                               "70f86ef011d57f57154ba1c4e82e6b43fc4ccea5c00f0999a8c91839f751d037");
    QTest::newRow("其他")
        << GuideText::Others << 7195
        << QByteArray("adba82adeebadab726a48c117d4c7e2e39d45a2e6f55680ca599902ac2295906");
    QTest::newRow("pick-up")
        << GuideText::Pickup << 2619
        << QByteArray("54de0330467db086272f22ab0ef430ebdbbe97a0d35fadb6c169bf4887b9f32c");
}

void GuideTextsTest::everyTextIsPinnedByteForByte() {
    QFETCH(GuideText, text);
    QFETCH(int, bytes);
    QFETCH(QByteArray, sha256);
    const QByteArray stored = StoredBytes(text);
    QCOMPARE(stored.size(), bytes);
    QCOMPARE(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex(), sha256);
}

void GuideTextsTest::pickupGuideMatchesItsTable() {
    const QString text = StoredText(GuideText::Pickup);
    QCOMPARE(text.size(), 1011);
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), int(std::size(PickupTable)));
    // place "-" spot "（" find "）"; a spot may hold parentheses of its own.
    const QRegularExpression line(QStringLiteral("^([^-]+)-(.+)（([^（）]+)） ?$"));
    for (int n = 0; n < lines.size(); ++n) {
        const auto m = line.match(lines[n]);
        QVERIFY2(m.hasMatch(),
                 qPrintable(QStringLiteral("line %1 \"%2\"").arg(n + 1).arg(lines[n])));
        const PickupRow& want = PickupTable[n];
        QCOMPARE(m.captured(1), QString::fromUtf8(want.place));
        QCOMPARE(m.captured(2), QString::fromUtf8(want.spot));
        QCOMPARE(m.captured(3), QString::fromUtf8(want.find));
    }
    QCOMPARE(lines.last(), QStringLiteral("匈奴-匈奴北区市集的右下角箭袋（文王挂签）"));
}

void GuideTextsTest::pagesAreLaidOutAndColoured() {
    using velmor::look::TwRect;
    GeneralsGuidePanel generals(nullptr);
    PickupGuidePanel pickup(nullptr);
    generals.show();
    pickup.show();

    const struct {
        QPushButton* button;
        const char* caption;
        int left;
    } buttons[] = {{generals.factionButton(GuideText::Wei), "曹操：魏国", 0},
                   {generals.factionButton(GuideText::Shu), "刘备：蜀国", 1200},
                   {generals.factionButton(GuideText::Wu), "孙权：吴国", 2400},
                   {generals.factionButton(GuideText::Others), "其他", 3600}};
    for (const auto& b : buttons) {
        QCOMPARE(b.button->text(), QString::fromUtf8(b.caption));
        QCOMPARE(b.button->geometry(), TwRect(b.left, 0, 1215, 255));
        QVERIFY(b.button->isVisible());
    }
    QCOMPARE(generals.guideBox()->geometry(), TwRect(0, 240, 4815, 3375));
    QCOMPARE(pickup.guideBox()->geometry(), TwRect(0, 0, 4815, 3615));
    for (QPlainTextEdit* store :
         {generals.storeBox(GuideText::Wei), generals.storeBox(GuideText::Shu),
          generals.storeBox(GuideText::Wu), generals.storeBox(GuideText::Others)})
        QVERIFY(!store->isVisible());

    const QColor cyan(0, 255, 255);
    for (QPlainTextEdit* box : {generals.guideBox(), pickup.guideBox()}) {
        QCOMPARE(box->palette().color(QPalette::Text), cyan);
        QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(box->verticalScrollBar()->isVisible());
        QVERIFY(!box->isReadOnly());
    }
    // The guide box is empty until a faction is chosen.
    QVERIFY(generals.guideBox()->toPlainText().isEmpty());
}

void GuideTextsTest::factionButtonsReplaceTheWholeGuide() {
    GeneralsGuidePanel panel(nullptr);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QPlainTextEdit* guide = panel.guideBox();

    // Typing first: the faction button must throw the typed text away.
    guide->setFocus();
    QTest::keyClicks(guide, QStringLiteral("my notes"));
    QCOMPARE(guide->toPlainText(), QStringLiteral("my notes"));
    QTest::mouseClick(panel.factionButton(GuideText::Others), Qt::LeftButton);
    QVERIFY(guide->toPlainText().startsWith(QStringLiteral("一、张角： \n")));
    QVERIFY(!guide->toPlainText().contains(QStringLiteral("my notes")));
    QCOMPARE(guide->toPlainText(), AsShown(StoredText(GuideText::Others)));

    // Scrolled to the end with the caret there, a new faction starts again at the top.
    QTest::keyClick(guide, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(guide, QStringLiteral("more"));
    QCoreApplication::processEvents();
    QVERIFY(guide->verticalScrollBar()->value() > 0);
    QTest::mouseClick(panel.factionButton(GuideText::Wei), Qt::LeftButton);
    QVERIFY(guide->toPlainText().startsWith(QStringLiteral("一、许褚： \n")));
    QCOMPARE(guide->toPlainText(), AsShown(StoredText(GuideText::Wei)));
    QCOMPARE(guide->textCursor().position(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(guide->verticalScrollBar()->value(), 0);

    const struct {
        QPushButton* button;
        GuideText text;
        const char* firstLine;
    } factions[] = {{panel.factionButton(GuideText::Shu), GuideText::Shu, "一、黄忠： "},
                    {panel.factionButton(GuideText::Wu), GuideText::Wu, "一、鲁肃： "},
                    {panel.factionButton(GuideText::Others), GuideText::Others, "一、张角： "},
                    {panel.factionButton(GuideText::Wei), GuideText::Wei, "一、许褚： "}};
    for (const auto& f : factions) {
        QTest::mouseClick(f.button, Qt::LeftButton);
        QCOMPARE(guide->toPlainText(), AsShown(StoredText(f.text)));
        QCOMPARE(guide->document()->firstBlock().text(), QString::fromUtf8(f.firstLine));
    }
    // The stores themselves never change.
    QCOMPARE(panel.storeBox(GuideText::Others)->toPlainText(),
             AsShown(StoredText(GuideText::Others)));
}

void GuideTextsTest::pickupPageShowsItsText() {
    PickupGuidePanel panel(nullptr);
    panel.show();
    QCOMPARE(panel.guideBox()->toPlainText(), AsShown(StoredText(GuideText::Pickup)));
    QCOMPARE(panel.guideBox()->document()->findBlockByNumber(49).text(),
             QStringLiteral("匈奴-匈奴北区市集的右下角箭袋（文王挂签）"));
}

QTEST_MAIN(GuideTextsTest)
#include "GuideTextsTest.moc"
