// The rules that read numbers from the editors' boxes, one table each: the attribute saves'
// two (checked also on many random texts against a plain reference written another way:
// regular expressions and integer division instead of the scanner and digit-wise rounding), the
// item quantities, and the team's and the items' code bytes.

#include "data/NumberText.h"

#include <QTest>
#include <cstdint>
#include <optional>
#include <random>
#include <regex>
#include <string>

using velmor::HeldNumber;
using velmor::LeadingNumber;

namespace {

// Rounds sign, whole digits and fraction digits half to even by integer division.
std::optional<std::int64_t> ReferenceRound(const std::string& sign, const std::string& whole,
                                           const std::string& fraction) {
    // A sign or a point alone leaves both digit strings empty, and that is no number. One of the
    // two may be empty: "5." and ".5" both count.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    const std::string digits = whole + fraction;
    // Whole and fraction digits are read as one integer, so "12.5" gives 125. The digits must fit
    // 64 bits or std::stoull throws; the random texts have at most 18 characters, which keeps n, d
    // and 2 * r in range.
    const std::uint64_t n = digits.empty() ? 0 : std::stoull(digits);
    // d becomes ten to the number of fraction digits, so n / d is the whole part and n % d the
    // fraction. Without a fraction d stays 1 and the remainder is 0.
    std::uint64_t d = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i)
        d *= 10;
    std::uint64_t q = n / d;
    const std::uint64_t r = n % d;
    // Rounds up above one half, and at exactly one half only from an odd quotient. For "12.5", q
    // is 12, r is 5 and d is 10: a tie on an even 12, which stays. For "13.5" the odd 13 becomes
    // 14.
    if (2 * r > d || (2 * r == d && q % 2 == 1))
        ++q;
    const auto v = static_cast<std::int64_t>(q);
    // The sign is applied after rounding, so negatives mirror positives: -13.5 gives -14 and -12.5
    // gives -12.
    return sign == "-" ? -v : v;
}

std::optional<std::int64_t> ReferenceHeld(const std::string& text) {
    // The whole text must fit: blanks and tabs at either end, but none inside or after the sign.
    // The expression is static so that thousands of calls compile it once.
    static const std::regex number(R"(^[ \t]*([+-]?)([0-9]*)(?:\.([0-9]*))?[ \t]*$)");
    std::smatch m;
    if (!std::regex_match(text, m, number))
        return std::nullopt;
    const auto v = ReferenceRound(m[1], m[2], m[3]);
    // The range is checked on the rounded value, so "32767.5" rounds to 32768 and is refused,
    // while "-32768.5" rounds to -32768 and is kept.
    if (!v || *v < -32768 || *v > 32767)
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> ReferenceLeading(const std::string& text) {
    // Blanks and tabs are dropped wherever they stand, so "1 2" reads as 12 and "- 5" as -5. The
    // result needs a name of its own because the match below refers into it.
    std::string squeezed;
    for (char c : text)
        if (c != ' ' && c != '\t')
            squeezed += c;
    // No end anchor: the match stops at the first character that does not fit, so "12abc" gives 12
    // and "12.5.6" gives 12.5, which rounds to 12.
    static const std::regex number(R"(^([+-]?)([0-9]*)(?:\.([0-9]*))?)");
    std::smatch m;
    // Each part of the expression is optional, so the search matches even on "abc", with empty
    // groups. ReferenceRound then turns those into no value, which is why the result of the search
    // is not tested.
    std::regex_search(squeezed, m, number);
    const auto v = ReferenceRound(m[1], m[2], m[3]);
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return v;
}

std::string RandomText(std::mt19937& rng) {
    static const std::string others = "+-. \tax";
    // Up to 18 characters, so that the reference's 64-bit arithmetic cannot overflow. An empty
    // text is possible too.
    std::uniform_int_distribution<int> length(0, 18), percent(0, 99), digit(0, 9),
        other(0, static_cast<int>(others.size()) - 1);
    std::string s;
    // About 60 in 100 characters are digits. The rest are signs, points, blanks, tabs and two
    // letters, to reach the places where the two rules part.
    for (int n = length(rng); n > 0; --n)
        s += percent(rng) < 60 ? static_cast<char>('0' + digit(rng))
                               : others[static_cast<std::size_t>(other(rng))];
    return s;
}

} // namespace

// Qt Test runs each private slot, and one with a matching _data slot once per row.
// agreesWithReference has no rows and makes its own texts.
class NumberTextTest : public QObject {
    Q_OBJECT
private slots:
    void heldNumber_data();
    void heldNumber();
    void leadingNumber_data();
    void leadingNumber();
    void agreesWithReference();
    void boxNumbers_data();
    void boxNumbers();
    void quantityByte_data();
    void quantityByte();
    void codeBytes_data();
    void codeBytes();
};

// Rows give the text and the expected value; an empty expected column means "no value".
static void AddRow(const char* name, const char* text, std::optional<qint64> expected) {
    // Fills the columns text, converts and value, which the caller must have added in this order.
    // For an empty expectation the value is a placeholder 0 that the tests do not compare.
    QTest::newRow(name) << QByteArray(text) << expected.has_value() << expected.value_or(0);
}

void NumberTextTest::heldNumber_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<qint64>("value");
    AddRow("plain", "1234", 1234);
    AddRow("zero", "0", 0);
    AddRow("blanks around", "  42 \t", 42);
    AddRow("plus sign", "+5", 5);
    AddRow("minus sign", "-5", -5);
    // More digits than a 64-bit number can have, yet the value is 12: length alone must not decide
    // that a text is out of range.
    AddRow("leading zeros", "0000000000000000000000012", 12);
    AddRow("half to even down", "12.5", 12);
    AddRow("half to even up", "13.5", 14);
    AddRow("negative half down", "-12.5", -12);
    AddRow("negative half up", "-13.5", -14);
    // A tie is broken by any later digit other than zero, so 12.5000001 goes up to 13, while
    // 2.500000 further down is still a tie and goes to the even 2.
    AddRow("just above half", "12.5000001", 13);
    AddRow("just below half", "12.4999999", 12);
    AddRow("half with zeros", "2.500000", 2);
    AddRow("fraction only", ".5", 0);
    AddRow("fraction only up", ".51", 1);
    AddRow("point without fraction", "5.", 5);
    AddRow("largest", "32767", 32767);
    AddRow("largest after rounding", "32767.4", 32767);
    AddRow("rounds past largest", "32767.5", std::nullopt);
    AddRow("one past largest", "32768", std::nullopt);
    AddRow("smallest", "-32768", -32768);
    AddRow("smallest half to even", "-32768.5", -32768);
    AddRow("one past smallest", "-32769", std::nullopt);
    AddRow("skills preset", "99999", std::nullopt);
    AddRow("huge", "99999999999999999999999999", std::nullopt);
    AddRow("empty", "", std::nullopt);
    AddRow("blanks only", "   ", std::nullopt);
    AddRow("letters after digits", "12abc", std::nullopt);
    AddRow("letters", "abc", std::nullopt);
    AddRow("blank inside", "1 2", std::nullopt);
    AddRow("blank after sign", "- 5", std::nullopt);
    AddRow("sign only", "-", std::nullopt);
    AddRow("point only", ".", std::nullopt);
    AddRow("two points", "1.2.3", std::nullopt);
    AddRow("two signs", "--1", std::nullopt);
    AddRow("exponent", "1e3", std::nullopt);
    AddRow("hexadecimal", "0x10", std::nullopt);
    AddRow("thousands separator", "1,000", std::nullopt);
    AddRow("full-width digits", "１２", std::nullopt);
}

void NumberTextTest::heldNumber() {
    QFETCH(QByteArray, text);
    QFETCH(bool, converts);
    QFETCH(qint64, value);
    // The text travels as bytes, so the converter gets exactly the UTF-8 written in the row,
    // full-width digits included.
    const auto v = HeldNumber(text.toStdString());
    QCOMPARE(v.has_value(), converts);
    if (converts)
        QCOMPARE(qint64(*v), value);
}

void NumberTextTest::leadingNumber_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<qint64>("value");
    AddRow("plain", "30000", 30000);
    AddRow("beyond 16 bits", "99999", 99999);
    AddRow("letters after digits", "12abc", 12);
    AddRow("digits after letters after digits", "12abc34", 12);
    AddRow("leading blanks", "  12", 12);
    // Here blanks are skipped even between digits, where the held rule refuses the text.
    AddRow("blanks inside", "1 2\t3", 123);
    AddRow("blank after sign", "- 5", -5);
    AddRow("minus one", "-1", -1);
    AddRow("plus sign", "+7", 7);
    AddRow("half to even down", "12.5", 12);
    AddRow("half to even up", "13.5", 14);
    AddRow("negative half", "-2.5", -2);
    AddRow("fraction then letters", "3.7x", 4);
    AddRow("second point ends", "12.5.6", 12);
    AddRow("sign ends", "1-2", 1);
    AddRow("fraction only", ".5", 0);
    AddRow("signed fraction only", "-.6", -1);
    AddRow("exponent not taken", "1e5", 1);
    AddRow("largest", "2147483647", 2147483647);
    // The range is checked after rounding: 2147483647.5 is a tie on an odd number and goes up, out
    // of 32 bits. The tie at -2147483648.5 goes to the even -2147483648 and stays in.
    AddRow("rounds past largest", "2147483647.5", std::nullopt);
    AddRow("one past largest", "2147483648", std::nullopt);
    AddRow("smallest", "-2147483648", -2147483648LL);
    AddRow("smallest half to even", "-2147483648.5", -2147483648LL);
    AddRow("one past smallest", "-2147483649", std::nullopt);
    AddRow("huge then letters", "99999999999999999999999x", std::nullopt);
    AddRow("empty", "", std::nullopt);
    AddRow("blanks only", " \t ", std::nullopt);
    AddRow("letters", "abc", std::nullopt);
    AddRow("letter then digits", "a12", std::nullopt);
    AddRow("sign only", "-", std::nullopt);
    AddRow("point only", ".", std::nullopt);
    AddRow("two signs", "--1", std::nullopt);
    AddRow("chinese", "一二", std::nullopt);
}

void NumberTextTest::leadingNumber() {
    QFETCH(QByteArray, text);
    QFETCH(bool, converts);
    QFETCH(qint64, value);
    const auto v = LeadingNumber(text.toStdString());
    QCOMPARE(v.has_value(), converts);
    if (converts)
        QCOMPARE(qint64(*v), value);
}

void NumberTextTest::agreesWithReference() {
    // The fixed seed gives the same texts on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(20240611);
    int heldValues = 0, leadingValues = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = RandomText(rng);
        const auto held = HeldNumber(text);
        const auto heldRef = ReferenceHeld(text);
        // The first test settles whether both sides have a value or neither has, so both can be
        // read in the second.
        if (held.has_value() != heldRef.has_value() || (held && *held != *heldRef))
            QFAIL(
                qPrintable(QStringLiteral("held conversion of \"%1\": %2, reference %3")
                               .arg(QString::fromStdString(text))
                               .arg(held ? QString::number(*held) : QStringLiteral("none"))
                               .arg(heldRef ? QString::number(*heldRef) : QStringLiteral("none"))));
        const auto leading = LeadingNumber(text);
        const auto leadingRef = ReferenceLeading(text);
        if (leading.has_value() != leadingRef.has_value() || (leading && *leading != *leadingRef))
            QFAIL(qPrintable(
                QStringLiteral("leading-number conversion of \"%1\": %2, reference %3")
                    .arg(QString::fromStdString(text))
                    .arg(leading ? QString::number(*leading) : QStringLiteral("none"))
                    .arg(leadingRef ? QString::number(*leadingRef) : QStringLiteral("none"))));
        heldValues += held.has_value();
        leadingValues += leading.has_value();
    }
    // The alphabet must keep producing numbers, or the comparison above proves little.
    QVERIFY2(heldValues > 1000 && leadingValues > 5000, "too few random texts were numbers");
}

void NumberTextTest::boxNumbers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("held"); // what a held box gives: a number or why none
    QTest::addColumn<QString>(
        "direct"); // what a direct box gives: the 16 bits written, or why none
    auto row = [](const char* name, const char* text, const char* held, const char* direct) {
        // The expected outcomes are text, so one column can hold either a number or a reason.
        QTest::newRow(name) << QByteArray(text) << QString::fromLatin1(held)
                            << QString::fromLatin1(direct);
    };
    row("plain", "1234", "1234", "1234");
    row("empty", "", "empty", "empty");
    row("blanks only", " \t ", "empty", "empty");
    row("letters", "abc", "not a number", "not a number");
    row("sign only", "-", "not a number", "not a number");
    row("digits then letters", "12abc", "not a number", "12");
    row("fraction", "12.5", "12", "12");
    // The direct fields' edges: 16 bits, negatives as their two's complement, nothing wrapped.
    row("largest direct", "65535", "out of range", "65535");
    row("one past largest direct", "65536", "out of range", "out of range");
    // Rounding comes before the range check here too: 65535.5 becomes 65536.
    row("rounds past largest direct", "65535.5", "out of range", "out of range");
    // A direct box takes -32768 to 65535. Negatives are written as 65536 plus the number: -32768
    // gives 32768, the same bits as typing 32768, and -1 gives 65535.
    row("smallest", "-32768", "-32768", "32768");
    row("one past smallest", "-32769", "out of range", "out of range");
    row("minus one", "-1", "-1", "65535");
    row("largest held", "32767", "32767", "32767");
    row("one past largest held", "32768", "out of range", "32768");
    row("skills as 全能 once filled it", "99999", "out of range", "out of range");
    // Too large even for the 32 bits of LeadingNumber, yet the reason must be the range and not
    // that the text is no number.
    row("beyond 32 bits", "99999999999", "out of range", "out of range");
}

// The attribute saves' boxes: what each kind of text gives, and why a text gives nothing.
void NumberTextTest::boxNumbers() {
    QFETCH(QByteArray, text);
    QFETCH(QString, held);
    QFETCH(QString, direct);
    auto say = [](velmor::BoxText kind, qint64 value) {
        switch (kind) {
        case velmor::BoxText::Number:
            return QString::number(value);
        case velmor::BoxText::Empty:
            return QStringLiteral("empty");
        case velmor::BoxText::NotANumber:
            return QStringLiteral("not a number");
        case velmor::BoxText::OutOfRange:
            return QStringLiteral("out of range");
        }
        // Reached only by a value outside the four kinds; the empty string matches no row, so the
        // test would fail.
        return QString();
    };
    const auto h = velmor::HeldBoxNumber(text.toStdString());
    QCOMPARE(say(h.kind, h.value), held);
    // The box rule and the plain held rule must accept the same texts, whatever the reason given
    // for a refusal.
    QCOMPARE(velmor::HeldNumber(text.toStdString()).has_value(), h.taken());
    const auto d = velmor::DirectBoxNumber(text.toStdString());
    QCOMPARE(say(d.kind, d.value), direct);
}

void NumberTextTest::quantityByte_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte"); // -1: no number, nothing to write
    QTest::newRow("digits") << "5" << 5;
    QTest::newRow("two digits") << "99" << 99;
    // Negatives wrap into the byte: -1 gives 256 - 1 = 255. Further down, -1.6 is first rounded to
    // -2 and then gives 254.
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
    // The lowest byte is kept: 300 - 256 = 44.
    QTest::newRow("300") << "300" << 44;
    QTest::newRow("-256") << "-256" << 0;
    // 400 digits still count as a number and give the byte 0, not the empty result that "ab"
    // gives.
    QTest::newRow("huge") << QString(400, u'9') << 0;
}

// What a typed quantity writes: the number at the start of the text, rounded half to even,
// its lowest byte; nothing for text that does not begin with a number.
void NumberTextTest::quantityByte() {
    QFETCH(QString, text);
    QFETCH(int, byte);
    const auto q = velmor::QuantityByte(text);
    // -1 stands for no value, since no byte can equal it.
    QCOMPARE(q ? int(*q) : -1, byte);
}

void NumberTextTest::codeBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("team"); // -1: no byte, the save skips the box
    QTest::addColumn<int>("item");
    QTest::newRow("a byte") << "211" << 211 << 211;
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("the empty slot's 255") << "255" << 255 << 255;
    QTest::newRow("low 8 bits of a larger number") << "300" << 44 << 44;
    QTest::newRow("white space around") << " 12\t" << 12 << 12;
    QTest::newRow("leading zeros") << "007" << 7 << 7;
    QTest::newRow("plus sign") << "+9" << 9 << 9;
    // The signed reading keeps the lowest byte of -1, which is 255. The unsigned one refuses the
    // sign and gives 0.
    QTest::newRow("minus one: signed for the team only") << "-1" << 255 << 0;
    QTest::newRow("largest signed") << "2147483647" << 255 << 255;
    // 4294967295 exceeds the signed 32-bit range but fits the unsigned one, where its lowest byte
    // is 255. One more is too large for both.
    QTest::newRow("past signed, within unsigned") << "4294967295" << -1 << 255;
    QTest::newRow("past unsigned") << "4294967296" << -1 << 0;
    // For the items, unreadable text and "0" both give 0; the team's empty result keeps the two
    // apart.
    QTest::newRow("empty") << "" << -1 << 0;
    QTest::newRow("a point") << "5.0" << -1 << 0;
    QTest::newRow("letters after digits") << "12abc" << -1 << 0;
    QTest::newRow("blank inside") << "1 2" << -1 << 0;
    QTest::newRow("stale text") << "stale" << -1 << 0;
    // The escape takes exactly four hexadecimal digits, so this is U+3000 followed by the digit 5.
    QTest::newRow("ideographic space: the team's only") << "\u30005" << 5 << 0;
}

// The hidden code boxes carry bytes from a choice to a save as decimal text: the team's take a
// signed number, the items' an unsigned one, both keep the lowest byte.
void NumberTextTest::codeBytes() {
    QFETCH(QString, text);
    QFETCH(int, team);
    QFETCH(int, item);
    const auto t = velmor::TeamCodeByte(text);
    QCOMPARE(t ? int(*t) : -1, team);
    // The items' conversion returns a plain byte, not an optional, so there is no missing value to
    // map to -1.
    QCOMPARE(int(velmor::ItemCodeByte(text)), item);
}

QTEST_GUILESS_MAIN(NumberTextTest)
#include "NumberTextTest.moc"
