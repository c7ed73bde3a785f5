// The result type on its own: a result holds its value when done, and asking
// one that holds none for its value is a checked fault in every build.
#include "rules/Outcome.h"

#include <QTest>

#include <stdexcept>
#include <utility>

using rules::Outcome;
using rules::Result;

namespace {
// Any kind other than "failed" or "refused" falls through to a done outcome that holds no value,
// so the third data row gets the empty but successful case.
Result<QString> resultOf(const QString& kind) {
    if (kind == QLatin1String("failed"))
        return Outcome::failed(QStringLiteral("无法打开数据库。"), QStringLiteral("disk I/O error"));
    if (kind == QLatin1String("refused"))
        return Outcome::refused(QStringLiteral("请输入项目名称！"), QStringLiteral("name"));
    return Outcome::done(); // done, but nothing was put in it
}
} // namespace

class TestOutcome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // All three value() overloads are used; the += through the mutable reference must show up in
    // the later move read, so that reference reaches the held string itself.
    void doneHoldsItsValue() {
        Result<QString> r(QStringLiteral("项目甲"), QStringLiteral("增加成功。"));
        QVERIFY(r.ok());
        QCOMPARE(r.outcome().text(), QStringLiteral("增加成功。"));
        QCOMPARE(std::as_const(r).value(), QStringLiteral("项目甲"));
        r.value() += QStringLiteral("乙");
        QCOMPARE(std::move(r).value(), QStringLiteral("项目甲乙"));
    }

    void valueOfNoValueThrows_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("failed") << QStringLiteral("failed");
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("done without a value") << QStringLiteral("done");
    }
    void valueOfNoValueThrows() {
        QFETCH(QString, kind);
        Result<QString> r = resultOf(kind);
        // The const, lvalue and rvalue forms are separate overloads, and each is checked to throw
        // std::logic_error for every kind of empty result.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, std::as_const(r).value());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, r.value());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, std::move(r).value());
    }

    void theFaultNamesTheOutcome() {
        const Result<int> r = Outcome::failed(QStringLiteral("无法打开数据库。"), QStringLiteral("disk I/O error"));
        try {
            (void)r.value();
            QFAIL("value() of a failed result returned");
        } catch (const std::logic_error& e) {
            // The message must carry both the outcome's kind and the detail text given to failed()
            // as its second argument.
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(what.contains(QStringLiteral("failed result")), qPrintable(what));
            QVERIFY2(what.contains(QStringLiteral("disk I/O error")), qPrintable(what));
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestOutcome)
#include "test_outcome.moc"
