// Value helpers: clipping, numbering, codes, the province cascade, dates and
// the wildcard match.
#include "data/Like.h"
#include "data/Schema.h"
#include "data/ValueHelpers.h"

#include <QTest>

using namespace data;

// Runs the value helpers through table-driven Qt tests, where each _data slot declares the columns
// and rows and its partner slot fetches one row at a time. The rows act as the expected behaviour
// of clipping, character filtering, numbering, the province cascade, code lookup, date formats and
// the wildcard match.
class TestValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clipText_data();
    void clipText();
    void storableText_data();
    void storableText();
    void keptText_data();
    void keptText();
    void nextId_data();
    void nextId();
    void provinceCascade_data();
    void provinceCascade();
    void nameAtCodeNeverFails_data();
    void nameAtCodeNeverFails();
    void datePatterns();
    void like_data();
    void like();
    void nameFilter_data();
    void nameFilter();
};

// The limit counts bytes as byteLength() measures them, and the rows treat each CJK character as
// two bytes. Ten of them in 10 bytes keep five, and "a" plus four of them makes 9 bytes. A fifth
// would need 11, so it is dropped.
void TestValues::clipText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short ascii unchanged") << "abc" << 10 << "abc";
    // An empty input comes back as a single blank rather than an empty string.
    QTest::newRow("empty becomes blank") << "" << 10 << " ";
    QTest::newRow("ten chinese to 10 bytes keeps five") << "一二三四五六七八九十" << 10 << "一二三四五";
    QTest::newRow("a + five chinese keeps 9 bytes") << "a一二三四五" << 10 << "a一二三四";
    QTest::newRow("eleven ascii keeps ten") << "abcdefghijk" << 10 << "abcdefghij";
    QTest::newRow("blanks kept") << "  ab  " << 10 << "  ab  ";
    QTest::newRow("exact fit") << "中文ab" << 6 << "中文ab";
    // With a limit of 3, "ab" uses 2 bytes, and the emoji's surrogate pair is dropped whole rather
    // than cut in half.
    QTest::newRow("surrogate pair not split") << QString::fromUtf8("ab\xF0\x9F\x98\x80") << 3 << "ab";
    QTest::newRow("email 50 bytes") << QString(30, QChar(u'邮')) << 50 << QString(25, QChar(u'邮'));
}

void TestValues::clipText() {
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    const QString out = ClipText(text, limit);
    QCOMPARE(out, expected);
    // Besides the exact text, every row checks the byte bound. qMax lifts a limit below one to
    // one, because the single blank returned for empty input still takes a byte.
    QVERIFY(byteLength(out) <= qMax(limit, 1));
}

// Rows expect C0 controls to go, except tab, line feed and carriage return. Lone surrogates and
// the non-characters U+FFFE and U+FFFF also go, while DEL, C1 controls and whole surrogate pairs
// stay.
void TestValues::storableText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("plain text unchanged") << "专家 A-1"
                                          << "专家 A-1";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("tab, line feed, carriage return kept") << "a\tb\r\nc\n"
                                                          << "a\tb\r\nc\n";
    QTest::newRow("every other control dropped") << QString::fromLatin1("\x01"
                                                                        "a\x08"
                                                                        "b\x0B\x0C\x0E\x1B\x1F"
                                                                        "c")
                                                 << "abc";
    QTest::newRow("NUL dropped") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "ab";
    QTest::newRow("DEL and C1 kept") << QStringLiteral("a\x7F\u0085b") << QStringLiteral("a\x7F\u0085b");
    QTest::newRow("a pair kept") << pair << pair;
    QTest::newRow("high surrogate alone") << (QStringLiteral("a") + QChar(0xD83D)) << "a";
    QTest::newRow("low surrogate alone") << (QChar(0xDE00) + QStringLiteral("b")) << "b";
    // A low surrogate followed by a high one forms no pair, so each half is lone and both are
    // dropped, leaving an empty string.
    QTest::newRow("reversed pair") << (QString(QChar(0xDE00)) + QChar(0xD83D)) << "";
    QTest::newRow("non-characters") << (QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("y"))
                                    << "xy";
}

void TestValues::storableText() {
    QFETCH(QString, text);
    // QTEST fetches the "expected" column itself and compares it with the result.
    QTEST(data::storableText(text), "expected");
}

// What a field keeps of a text: the characters that hide themselves or turn
// the text around go from names and remarks alike, line breaks only from
// one-line fields; the sealed records keep what storableText() keeps.
void TestValues::keptText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // The kinds travel through the table as plain ints and are turned back into TextKind in
    // keptText().
    const int line = int(data::TextKind::Line), lines = int(data::TextKind::Lines), exact = int(data::TextKind::Exact);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString tag = QString::fromUcs4(U"\U000E0041");
    QTest::newRow("plain Chinese name") << "张三" << line << "张三";
    QTest::newRow("right-to-left override") << QStringLiteral("张\u202E三") << line << "张三";
    QTest::newRow("every bidirectional control")
        << QStringLiteral("a\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\u061Cb") << line
        << "ab";
    QTest::newRow("zero-width characters") << QStringLiteral("李\u200B\u200C\u200D\u2060\uFEFF四") << line << "李四";
    QTest::newRow("soft hyphen") << QStringLiteral("王\u00AD五") << line << "王五";
    QTest::newRow("tag character beyond the BMP") << (QStringLiteral("赵") + tag + QStringLiteral("六")) << line
                                                  << "赵六";
    // Unlike storableText(), a Line field drops DEL.
    QTest::newRow("DEL") << QStringLiteral("a\x7F" "b") << line << "ab";
    // Unlike storableText(), a Line field also drops U+0085 and the other C1 controls.
    QTest::newRow("next line U+0085 and C1") << QStringLiteral("a\u0085\u0080\u009Fb") << line << "ab";
    // In a one-line field, each break character becomes one space. So "\r\n" yields two spaces,
    // and the tab and U+2028 yield one each.
    QTest::newRow("line breaks in one line") << "甲\r\n乙\t丙\u2028丁" << line << "甲  乙 丙 丁";
    QTest::newRow("line breaks in several lines") << "甲\r\n乙\t丙" << lines << "甲\r\n乙\t丙";
    QTest::newRow("override in several lines") << QStringLiteral("简历\u202E\n第二行") << lines << "简历\n第二行";
    QTest::newRow("emoji kept") << (QStringLiteral("a") + emoji) << line << (QStringLiteral("a") + emoji);
    QTest::newRow("full-width and CJK punctuation kept") << "（ＡＢ）、。" << line << "（ＡＢ）、。";
    // Exact behaves as storableText() does: format characters and line breaks survive, and only
    // controls are removed.
    QTest::newRow("exact keeps format characters") << QStringLiteral("a\u202E\u200Bb\n") << exact
                                                   << QStringLiteral("a\u202E\u200Bb\n");
    QTest::newRow("exact still drops controls") << QStringLiteral("a\x01" "b") << exact << "ab";
}

void TestValues::keptText() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QTEST(data::keptText(text, data::TextKind(kind)), "expected");
}

// The expected id is the last id plus one, zero-padded to the width. Gaps are never refilled, and
// once the number outgrows the width the result simply gets longer.
void TestValues::nextId_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty 4") << QStringList{} << 4 << "0001";
    QTest::newRow("empty 6") << QStringList{} << 6 << "000001";
    QTest::newRow("gap keeps last plus one") << QStringList{"0001", "0002", "0007"} << 4 << "0008";
    QTest::newRow("after deleting the last") << QStringList{"0001", "0006"} << 4 << "0007";
    QTest::newRow("past 9999 grows") << QStringList{"9998", "9999"} << 4 << "10000";
    QTest::newRow("past 999999") << QStringList{"999999"} << 6 << "1000000";
    // The trailing non-numeric id is passed over, so the numbering continues from "0004".
    QTest::newRow("stray non-number at end") << QStringList{"0004", "abc"} << 4 << "0005";
}

void TestValues::nextId() {
    QFETCH(QStringList, ids);
    QFETCH(int, width);
    QFETCH(QString, expected);
    std::vector<QString> cells;
    for (const QString& id : ids)
        cells.insert(cells.end(), {id, QStringLiteral("n"), QStringLiteral(" "), QStringLiteral(" ")});
    const CachedTable t(tables::orgDepartment, cells);
    // Checking the row count first makes a wrong cell count per row fail here, rather than show up
    // as a wrong id.
    QCOMPARE(t.count(), ids.size());
    QCOMPARE(NextId(t, width), expected);
}

// k counts from 1 within the area's own provinces. For area 3 the provinces are p13, p14 and p15,
// so k=2 gives "14". With withAll, p0 is put in front of the list but is not counted, so area 1
// with k=1 gives "01".
void TestValues::provinceCascade_data() {
    QTest::addColumn<int>("area");
    QTest::addColumn<bool>("withAll");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("code");
    QTest::newRow("area 3, second") << 3 << false << QStringList{"p13", "p14", "p15"} << 2 << "14";
    QTest::newRow("area 1 with all") << 1 << true << QStringList{"p0", "p1", "p2", "p3", "p4", "p5"} << 1 << "01";
    QTest::newRow("area 6 last") << 6 << false << QStringList{"p26", "p27", "p28", "p29", "p30"} << 5 << "30";
    QTest::newRow("area 2 first") << 2 << false << QStringList{"p6", "p7", "p8", "p9", "p10", "p11", "p12"} << 1
                                  << "06";
    // An area with no provinces returns an empty list, and its code falls back to "00".
    QTest::newRow("other area") << 7 << false << QStringList{} << 1 << "00";
    QTest::newRow("area 0 with all") << 0 << true << QStringList{"p0"} << 1 << "00";
}

void TestValues::provinceCascade() {
    QFETCH(int, area);
    QFETCH(bool, withAll);
    QFETCH(QStringList, names);
    QFETCH(int, k);
    QFETCH(QString, code);
    std::vector<QString> cells;
    // Builds 31 rows with codes "00" to "30" from PositionCode(p, 2), each named p followed by its
    // number.
    for (int p = 0; p <= 30; ++p)
        cells.insert(cells.end(), {PositionCode(p, 2), QStringLiteral("p%1").arg(p)});
    const CachedTable provinces(tables::resourceProvince, cells);
    QCOMPARE(FillProvinces(provinces, area, withAll), names);
    QCOMPARE(ProvinceCode(area, k), code);
}

// The code is read as a number, the offset is subtracted, and the result picks a row. "0001" with
// offset 1 gives row 0, "a0", and "02" with offset 0 gives row 2, "b".
void TestValues::nameAtCodeNeverFails_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::newRow("valid") << "02" << 0 << "b";
    QTest::newRow("category offset") << "0001" << 1 << "a0";
    // A blank code, a non-number, a row past the end, or the index -1 from "0000" minus 1 each
    // yield an empty name rather than an error.
    QTest::newRow("blank") << " " << 0 << "";
    QTest::newRow("not a number") << "x1" << 0 << "";
    QTest::newRow("beyond table") << "99" << 0 << "";
    QTest::newRow("category zero") << "0000" << 1 << "";
}

void TestValues::nameAtCodeNeverFails() {
    QFETCH(QString, code);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    // The flat list holds three rows of code and name pairs.
    const CachedTable t(tables::resourceDegree, {"00", "a0", "01", "a", "02", "b"});
    QCOMPARE(nameAtCode(t, code, offset), expected);
}

void TestValues::datePatterns() {
    // Single-digit month, day, hour, minute and second values show that every field is zero-padded
    // to two digits.
    const QDateTime t(QDate(2008, 4, 5), QTime(9, 5, 7));
    QCOMPARE(storedTime(t), QStringLiteral("2008-04-05 09:05:07"));
    QCOMPARE(storedDate(t.date()), QStringLiteral("2008-04-05"));
    QCOMPARE(shownDate(t.date()), QStringLiteral("2008/04/05"));
    // An hour of 21 checks that stored times use the 24-hour clock.
    QCOMPARE(storedTime(QDateTime(QDate(2008, 4, 5), QTime(21, 0, 0))), QStringLiteral("2008-04-05 21:00:00"));
}

// The whole text must match the pattern. In a pattern, * stands for any run, ? for exactly one
// character, # for one digit, [..] for a list or range, and [! for a negated set, and matching is
// case-sensitive.
void TestValues::like_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match");
    QTest::newRow("contains") << "张建华"
                              << "*建*" << true;
    QTest::newRow("not contained") << "张建华"
                                   << "*李*" << false;
    QTest::newRow("empty filter") << "张建华"
                                  << "**" << true;
    QTest::newRow("question one char") << "王伟"
                                       << "王?" << true;
    QTest::newRow("question needs a char") << "王"
                                           << "王?" << false;
    QTest::newRow("digit") << "A7"
                           << "A#" << true;
    QTest::newRow("digit refuses letter") << "AB"
                                          << "A#" << false;
    QTest::newRow("list") << "b"
                          << "[abc]" << true;
    QTest::newRow("range") << "m"
                           << "[a-z]" << true;
    QTest::newRow("negated") << "m"
                             << "[!a-z]" << false;
    // The range [甲-丁] is expected not to match 乙, while the list [甲乙] does.
    QTest::newRow("chinese range") << "乙"
                                   << "[甲-丁]" << false;
    QTest::newRow("chinese list") << "乙"
                                  << "[甲乙]" << true;
    // A "[" with no closing bracket is matched as a literal character.
    QTest::newRow("unclosed bracket literal") << "a[b"
                                              << "*[b" << true;
    QTest::newRow("case sensitive") << "Abc"
                                    << "abc" << false;
    // The first X that * could stop at is followed by "bXc", not "c". The match has to succeed by
    // letting * run on to the second X.
    QTest::newRow("star backtracks") << "aXbXc"
                                     << "*X*c" << true;
    QTest::newRow("whole text") << "abc"
                                << "ab" << false;
    QTest::newRow("status exact") << "停用"
                                  << "*停用*" << true;
}

void TestValues::like() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, match);
    QCOMPARE(Like(text, pattern), match);
}

// Typed text is kept if it occurs anywhere in the value. A row passes whether its #, *, [ or ? is
// read literally or as a wildcard.
void TestValues::nameFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("kept");
    QTest::newRow("empty keeps all") << ""
                                     << "张三" << true;
    QTest::newRow("part of the name") << "三"
                                      << "张三丰" << true;
    QTest::newRow("number sign as typed") << "A#1"
                                          << "A#1" << true;
    QTest::newRow("number sign as a digit") << "A#"
                                            << "A12" << true;
    QTest::newRow("brackets as typed") << "[王]"
                                       << "[王]" << true;
    QTest::newRow("brackets as a list") << "[王]"
                                        << "王" << true;
    QTest::newRow("lone bracket as typed") << "["
                                           << "a[b" << true;
    QTest::newRow("star as typed") << "5*"
                                   << "5*3" << true;
    QTest::newRow("question mark as one character") << "?三"
                                                    << "张三" << true;
    // Neither reading matches here: "A#1" does not occur in "A#2", and the # in the value is not a
    // digit.
    QTest::newRow("not there") << "A#1"
                               << "A#2" << false;
    QTest::newRow("list that does not match") << "[王]"
                                              << "赵" << false;
}

void TestValues::nameFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(bool, kept);
    QCOMPARE(NameFilter(typed).matches(value), kept);
}

// The tests create no QApplication, since none of the helpers here needs one.
QTEST_APPLESS_MAIN(TestValues)
#include "test_values.moc"
