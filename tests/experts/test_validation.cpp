// The shared checks of typed values, by table: dates in their forms, birth
// dates by the age they give, mobile numbers, whole numbers, sex and new
// passwords. "Today" is fixed so the edges stay put.
#include "rules/Validation.h"

#include <QTest>

using namespace rules;

namespace {
// Every age and future check is measured against this date. "18 today" means born 2008-06-15, and
// "100 until tomorrow" means born 1925-06-16.
const QDate kToday(2026, 6, 15);
} // namespace

// Calls the rules functions directly, with no application or screens.
class TestValidation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dates_data();
    void dates();
    void birthDates_data();
    void birthDates();
    void mobiles_data();
    void mobiles();
    void wholeNumbers_data();
    void wholeNumbers();
    void sex();
    void passwords_data();
    void passwords();
};

// first and last are the span the text covers. A full date gives one day, a month its first and
// last days, and a year 1 January to 31 December. An invalid pair means the text is rejected.
void TestValidation::dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("first"); // invalid: not a date
    QTest::addColumn<QDate>("last");
    QTest::newRow("dashes") << "1975-03-08" << QDate(1975, 3, 8) << QDate(1975, 3, 8);
    QTest::newRow("slashes, one digit") << "1975/3/8" << QDate(1975, 3, 8) << QDate(1975, 3, 8);
    QTest::newRow("dots") << "1975.3.8" << QDate(1975, 3, 8) << QDate(1975, 3, 8);
    QTest::newRow("Chinese") << "1975年3月8日" << QDate(1975, 3, 8) << QDate(1975, 3, 8);
    // Blanks are dropped and full-width digits are read as ordinary ones.
    QTest::newRow("Chinese with blanks and full-width digits") << " １９７５年 ３月８日 " << QDate(1975, 3, 8)
                                                               << QDate(1975, 3, 8);
    QTest::newRow("month with a dot") << "1975.03" << QDate(1975, 3, 1) << QDate(1975, 3, 31);
    // 1976 is a leap year, so its February ends on the 29th.
    QTest::newRow("month with a dash") << "1976-02" << QDate(1976, 2, 1) << QDate(1976, 2, 29);
    QTest::newRow("Chinese month") << "1975年3月" << QDate(1975, 3, 1) << QDate(1975, 3, 31);
    QTest::newRow("year") << "1975" << QDate(1975, 1, 1) << QDate(1975, 12, 31);
    QTest::newRow("Chinese year") << "1975年" << QDate(1975, 1, 1) << QDate(1975, 12, 31);
    QTest::newRow("29 February of a leap year") << "2000-02-29" << QDate(2000, 2, 29) << QDate(2000, 2, 29);
    QTest::newRow("29 February otherwise") << "1975-02-29" << QDate() << QDate();
    QTest::newRow("month 13, day 40") << "1975年13月40日" << QDate() << QDate();
    QTest::newRow("month 0") << "1975-00" << QDate() << QDate();
    QTest::newRow("day 0") << "1975-03-00" << QDate() << QDate();
    // The separators must be the same throughout.
    QTest::newRow("mixed separators") << "1975-03/08" << QDate() << QDate();
    QTest::newRow("two-digit year") << "75-03-08" << QDate() << QDate();
    // The earliest year accepted is 1900.
    QTest::newRow("before 1900") << "1899-12-31" << QDate() << QDate();
    QTest::newRow("words") << "七十年代" << QDate() << QDate();
    // A day needs a month before it.
    QTest::newRow("day without month") << "1975年8日" << QDate() << QDate();
}

// No valid row lies after kToday, so pastDateProblem is empty for exactly the rows that parse.
void TestValidation::dates() {
    QFETCH(QString, text);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const std::optional<TypedDate> d = parseTypedDate(text);
    QCOMPARE(d.has_value(), first.isValid());
    if (d) {
        QCOMPARE(d->first, first);
        QCOMPARE(d->last, last);
    }
    QCOMPARE(pastDateProblem(text, kToday).isEmpty(), first.isValid());
}

// A birth date is accepted when the age it gives on kToday is from 18 to 100. For a month or a
// year, one of its days giving such an age is enough. 2008-01-01 gives 18 and 1925-12-31 gives
// 100, while 2009 gives at most 17 and 1924 at least 101.
void TestValidation::birthDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // its start; empty: accepted
    const QString notADate = QStringLiteral("不是有效的日期");
    const QString future = QStringLiteral("晚于今天");
    const QString age = QStringLiteral("不合理");
    QTest::newRow("empty is allowed") << "" << "";
    QTest::newRow("blanks are empty") << "   " << "";
    QTest::newRow("not a date") << "1975年13月40日" << notADate;
    // A day after kToday is reported as lying in the future rather than as an unreasonable age.
    QTest::newRow("tomorrow") << "2026-06-16" << future;
    // A year lying wholly after kToday counts as future too.
    QTest::newRow("later this year, as a year") << "2027" << future;
    QTest::newRow("18 today") << "2008-06-15" << "";
    QTest::newRow("18 tomorrow") << "2008-06-16" << age;
    QTest::newRow("a month in which he turns 18") << "2008-06" << "";
    QTest::newRow("a year in which he turns 18") << "2008" << "";
    QTest::newRow("a year too late") << "2009" << age;
    QTest::newRow("100 until tomorrow") << "1925-06-16" << "";
    QTest::newRow("101 today") << "1925-06-15" << age;
    QTest::newRow("a year with days giving 100") << "1925" << "";
    QTest::newRow("a year too early") << "1924" << age;
}

// Only the start of the message is compared, so its wording may continue.
void TestValidation::birthDates() {
    QFETCH(QString, text);
    QFETCH(QString, problem);
    const QString found = birthDateProblem(text, kToday);
    QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.startsWith(problem), qPrintable(found));
}

// stored is what mobileDigits returns: the eleven ASCII digits for an accepted number, and the
// text unchanged for a rejected one.
void TestValidation::mobiles_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("11 digits") << "13800138000" << true << "13800138000";
    QTest::newRow("blanks around") << "  13800138000 " << true << "13800138000";
    // Single blanks or dashes between digit groups are dropped.
    QTest::newRow("blanks between") << "138 0013 8000" << true << "13800138000";
    QTest::newRow("dashes between") << "138-0013-8000" << true << "13800138000";
    QTest::newRow("full-width digits") << "１３８００１３８０００" << true << "13800138000";
    QTest::newRow("letters") << "138abc00000" << false << "138abc00000";
    QTest::newRow("10 digits") << "1380013800" << false << "1380013800";
    QTest::newRow("12 digits") << "138001380001" << false << "138001380001";
    // The first digit must be 1.
    QTest::newRow("not from 1") << "23800138000" << false << "23800138000";
    QTest::newRow("leading dash") << "-13800138000" << false << "-13800138000";
    // A dash must sit between digits, one at a time.
    QTest::newRow("two dashes together") << "138--00138000" << false << "138--00138000";
    QTest::newRow("country code") << "+8613800138000" << false << "+8613800138000";
    QTest::newRow("a landline") << "010-62751234" << false << "010-62751234";
}

void TestValidation::mobiles() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, stored);
    QCOMPARE(mobileProblem(text).isEmpty(), valid);
    QCOMPARE(mobileDigits(text), stored);
}

// The bounds used are 16 and 100, both inclusive; empty text passes.
void TestValidation::wholeNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("in range") << "45" << true;
    QTest::newRow("blanks around") << " 45 " << true;
    // Full-width digits count like ASCII ones.
    QTest::newRow("full-width") << "４５" << true;
    QTest::newRow("lowest") << "16" << true;
    QTest::newRow("highest") << "100" << true;
    QTest::newRow("below") << "15" << false;
    QTest::newRow("above") << "101" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("with a unit") << "45岁" << false;
    QTest::newRow("a blank inside") << "4 5" << false;
    QTest::newRow("negative") << "-45" << false;
    QTest::newRow("decimal") << "45.5" << false;
    // A value far beyond the highest is rejected with the same message as one just above it.
    QTest::newRow("huge") << "99999999999999" << false;
}

void TestValidation::wholeNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const QString problem = wholeNumberProblem(text, 16, 100);
    QCOMPARE(problem.isEmpty(), valid);
    // Every rejection, whether out of range or not a whole number, has this one message naming
    // both bounds.
    if (!valid)
        QCOMPARE(problem, QStringLiteral("不对：应填写 16 至 100 之间的整数。"));
}

// Empty text, or 男 or 女 with blanks around them, passes. Anything else, including 男性 and 男女, fails
// with one message.
void TestValidation::sex() {
    for (const char* fine : {"", "男", " 女 "})
        QVERIFY2(sexProblem(QString::fromUtf8(fine)).isEmpty(), fine);
    for (const char* wrong : {"未知", "M", "男性", "男女"})
        QCOMPARE(sexProblem(QString::fromUtf8(wrong)), QStringLiteral("不对：性别只能是“男”或“女”。"));
    // typedProblem joins the label, the value trimmed and the problem text, so " 未知 " appears as
    // “未知” before the problem.
    QCOMPARE(typedProblem(QStringLiteral("性别"), QStringLiteral(" 未知 "), sexProblem(QStringLiteral("未知"))),
             QStringLiteral("“性别”填写的“未知”不对：性别只能是“男”或“女”。"));
}

// A password needs at least eight characters, counted as characters, and must not be the user name
// in any letter case. A longer one that merely starts with the name is accepted.
void TestValidation::passwords_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("outcome"); // empty: accepted
    const QString tooShort = QStringLiteral("密码太短：至少要有 8 个字符，请输入更长的密码。");
    const QString sameAsUser = QStringLiteral("密码不能与用户名相同，请换一个密码。");
    QTest::newRow("three characters") << "admin" << "123" << tooShort;
    QTest::newRow("seven characters") << "admin" << "1234567" << tooShort;
    QTest::newRow("eight characters") << "admin" << "12345678" << "";
    QTest::newRow("Chinese counts by character") << "admin" << "八个汉字的密码串" << "";
    QTest::newRow("the user name") << "administrator" << "administrator" << sameAsUser;
    QTest::newRow("the user name in capitals") << "zhangwei" << "ZHANGWEI" << sameAsUser;
    QTest::newRow("the user name with more") << "zhangwei" << "zhangwei1" << "";
}

void TestValidation::passwords() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, outcome);
    // Outcome carries whether the check passed, the message, and on failure the name of the input
    // it concerns.
    const Outcome o = checkNewPassword(user, password);
    QCOMPARE(o.ok(), outcome.isEmpty());
    QCOMPARE(o.message(), outcome);
    // A rejected password points at the input named password.
    if (!o.ok())
        QCOMPARE(o.input(), QStringLiteral("password"));
}

// QTEST_GUILESS_MAIN supplies main, running these cases under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestValidation)
#include "test_validation.moc"
