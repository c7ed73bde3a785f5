// The demo and fixture database: deterministic for a seed, with the three
// accounts and experts over every lookup code.
#include "TestApp.h"
#include "data/Passwords.h"
#include "data/ValueHelpers.h"

#include <QSet>

namespace {
// Every cached row of every table, in order, except the hashes (salted).
QStringList dump(data::DataStore& s) {
    QStringList out;
    for (const data::TableDef* t : data::tables::all()) {
        const data::CachedTable& c = s.cacheOf(*t);
        for (qsizetype r = 0; r < c.count(); ++r) {
            QStringList row = c.row(r);
            if (t == &data::tables::loginPwd)
                row[2].clear();
            out << t->name + QLatin1Char(':') + row.join(QLatin1Char('|'));
        }
    }
    return out;
}
} // namespace

class TestSample : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameSeedSameData();
    void accountsAndSpread();
};

void TestSample::sameSeedSameData() {
    QTemporaryDir a, b, c;
    sample::Options o;
    o.experts = 120;
    o.projects = 15;
    o.seed = 7;
    sample::writeSample(data::AppPaths(a.path()).database(), o);
    sample::writeSample(data::AppPaths(b.path()).database(), o);
    o.seed = 8;
    sample::writeSample(data::AppPaths(c.path()).database(), o);
    data::DataStore sa{data::AppPaths(a.path())}, sb{data::AppPaths(b.path())}, sc{data::AppPaths(c.path())};
    sa.LoadAll();
    sb.LoadAll();
    sc.LoadAll();
    QCOMPARE(dump(sa), dump(sb));
    QVERIFY(dump(sa) != dump(sc));
}

void TestSample::accountsAndSpread() {
    QTemporaryDir dir;
    sample::Options o;
    o.experts = 400;
    o.projects = 20;
    o.password = QStringLiteral("demo 123");
    sample::writeSample(data::AppPaths(dir.path()).database(), o);
    data::DataStore s{data::AppPaths(dir.path())};
    s.LoadAll();
    const QHash<QString, QString> roles{{"admin", "0"}, {"pm", "1"}, {"leader", "2"}};
    for (auto it = roles.begin(); it != roles.end(); ++it) {
        const qsizetype r = s.loginPwd.find(QStringLiteral("User_name"), it.key());
        QVERIFY2(r >= 0, qPrintable(it.key()));
        QCOMPARE(s.loginPwd.value(r, QStringLiteral("Limits")), it.value());
        QVERIFY(data::verifyPassword(QStringLiteral("demo 123"), s.loginPwd.value(r, QStringLiteral("Password"))));
        // Every account belongs to a staff member.
        QVERIFY(s.orgUser.find(QStringLiteral("Id"), s.loginPwd.value(r, QStringLiteral("Id"))) >= 0);
    }
    QCOMPARE(s.expertMsg.count(), 400);
    QCOMPARE(s.projectMsg.count(), 20);
    QSet<QString> status, nature, provinces, degrees, titles, industries;
    for (qsizetype r = 0; r < s.expertMsg.count(); ++r) {
        status << s.expertMsg.value(r, QStringLiteral("Status"));
        nature << s.expertMsg.value(r, QStringLiteral("Is_temp"));
        const QString province = s.expertMsg.value(r, QStringLiteral("province_id"));
        provinces << province;
        // Area and province agree, so the cascade shows the stored province.
        QCOMPARE(data::PositionCode(data::areaOfProvince(int(data::codeNumber(province))), 2),
                 s.expertMsg.value(r, QStringLiteral("area_id")));
        degrees << s.expertMsg.value(r, QStringLiteral("degree_type_id"));
        titles << s.expertMsg.value(r, QStringLiteral("zhicheng_id"));
        industries << s.expertMsg.value(r, QStringLiteral("resource_industry_Id"));
    }
    QCOMPARE(status, (QSet<QString>{"启用", "停用"}));
    QCOMPARE(nature, (QSet<QString>{"正式", "临时"}));
    QCOMPARE(provinces.size(), 30);
    QCOMPARE(degrees.size(), int(s.resourceDegree.count() - 1));
    QCOMPARE(titles.size(), int(s.resourceZhicheng.count() - 1));
    QCOMPARE(industries.size(), int(s.resourceIndustry.count() - 1));
    // Drawn experts: link rows and a log row per draw.
    QVERIFY(s.linkProAppraise.count() > 20);
    qsizetype drawn = 0;
    for (qsizetype r = 0; r < s.linkExpertSeldel.count(); ++r)
        drawn += s.linkExpertSeldel.value(r, QStringLiteral("SelDel")) == QStringLiteral("被抽取");
    QCOMPARE(drawn, s.linkProAppraise.count());
}

QTEST_MAIN(TestSample)
#include "test_sample.moc"
