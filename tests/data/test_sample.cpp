// The demo and fixture database: deterministic for a seed, with the three
// accounts and experts over every lookup code.
#include "TestApp.h"
#include "data/Passwords.h"
#include "data/ValueHelpers.h"
#include "draws/rules/AnchorLog.h"
#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRules.h"

#include <QFile>
#include <QSet>

namespace {
// Every cached row of every table, in order, except the password hashes
// (salted); the draw records' hashes are kept, as they must repeat too.
QStringList dump(data::DataStore& s) {
    QStringList out;
    std::vector<const data::TableDef*> tables = data::tables::all();
    tables.insert(tables.end(), data::tables::added().begin(), data::tables::added().end());
    for (const data::TableDef* t : tables) {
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
    void drawsByTheRules_data();
    void drawsByTheRules();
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
    // Drawn experts: link rows and a log row per draw; the one expert
    // removed from his seat keeps the log row of his draw.
    QVERIFY(s.linkProAppraise.count() > 20);
    qsizetype drawn = 0, removed = 0;
    for (qsizetype r = 0; r < s.linkExpertSeldel.count(); ++r) {
        drawn += s.linkExpertSeldel.value(r, QStringLiteral("SelDel")) == QStringLiteral("被抽取");
        removed += s.linkExpertSeldel.value(r, QStringLiteral("SelDel")) == QStringLiteral("被删除");
    }
    QCOMPARE(removed, 1);
    QCOMPARE(drawn, s.linkProAppraise.count() + removed);
}

void TestSample::drawsByTheRules_data() {
    QTest::addColumn<qsizetype>("experts");
    QTest::addColumn<qsizetype>("projects");
    QTest::addColumn<bool>("everyStep"); // false: too few experts for some steps
    // A small register is drawn from whole; a large one by specialty.
    QTest::newRow("small register") << qsizetype(150) << qsizetype(14) << true;
    QTest::newRow("large register") << qsizetype(2500) << qsizetype(8) << true;
    // Fewer candidates than seats: all are seated, no alternate is left to
    // fill a seat, and a roll may find nobody.
    QTest::newRow("a handful of experts") << qsizetype(4) << qsizetype(8) << false;
}

// The records agree with themselves and with the project rows: every kind of
// step appears, each project's link rows are the experts its records seat,
// and the log rows and records carry the sample's dates.
void TestSample::drawsByTheRules() {
    QFETCH(qsizetype, experts);
    QFETCH(qsizetype, projects);
    QFETCH(bool, everyStep);
    QTemporaryDir dir;
    sample::Options o;
    o.experts = experts;
    o.projects = projects;
    o.seed = 11;
    sample::writeSample(data::AppPaths(dir.path()).database(), o);
    data::DataStore s{data::AppPaths(dir.path())};
    s.LoadAll();

    for (const rules::draws::RecordCheck& check : rules::draws::checkRecords(s.drawRecord))
        QVERIFY2(check.ok(), qPrintable(check.id + QLatin1Char(' ') + check.text()));
    QSet<QString> steps, times;
    for (const rules::draws::DrawRecord& r : rules::draws::allRecords(s)) {
        steps << rules::draws::kindText(r.kind) + r.outcome;
        times << r.time;
    }
    for (const QString& step : QStringList{"抽取承诺", "随机抽取已显示", "确认已确认", "建项已确认"})
        QVERIFY2(steps.contains(step), qPrintable(step));
    if (everyStep)
        for (const QString& step :
             QStringList{"放弃已放弃", "删除已确认", "递补已确认", "滚动按停已显示", "手工抽取已确认"})
            QVERIFY2(steps.contains(step), qPrintable(step));
    // Each project's experts are those its records write to it, and the
    // anchor log beside the database holds the chain as it ended.
    for (const rules::draws::PanelCheck& panel :
         rules::draws::checkPanels(s.drawRecord, s.projectMsg, s.linkProAppraise)) {
        QVERIFY2(panel.ok(), qPrintable(panel.problems.join(QLatin1Char('\n'))));
        QVERIFY(panel.covered);
    }
    QFile log(data::AppPaths(dir.path()).database() + QStringLiteral(".anchors"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const rules::draws::AnchorList anchors = rules::draws::readAnchors(QString::fromUtf8(log.readAll()));
    QCOMPARE(anchors.problems, QStringList());
    QVERIFY(!anchors.anchors.empty());
    QCOMPARE(anchors.anchors.back().id, rules::draws::chainHead(s.drawRecord)->id);
    QCOMPARE(rules::draws::checkAnchors(s.drawRecord, anchors.anchors), QStringList());
    QVERIFY(!QFile::exists(log.fileName() + QStringLiteral(".scratch")));
    for (qsizetype r = 0; r < s.linkExpertSeldel.count(); ++r)
        QVERIFY2(times.contains(s.linkExpertSeldel.value(r, QStringLiteral("Time"))),
                 qPrintable(s.linkExpertSeldel.row(r).join(QLatin1Char('|'))));
    QVERIFY(*std::max_element(times.begin(), times.end()) < QStringLiteral("2027"));

    for (qsizetype p = 0; p < s.projectMsg.count(); ++p) {
        const QString id = s.projectMsg.value(p, QStringLiteral("Id"));
        QSet<QString> seated;
        for (const rules::draws::DrawRecord& r : rules::draws::projectRecords(s, {id, {}, {}, {}})) {
            if (r.outcome != rules::draws::kConfirmed || r.kind == rules::draws::DrawKind::Saved)
                continue;
            for (const QString& expert : r.chosen)
                r.kind == rules::draws::DrawKind::Removal ? void(seated.remove(expert)) : void(seated.insert(expert));
        }
        QSet<QString> linked;
        for (qsizetype l = 0; l < s.linkProAppraise.count(); ++l)
            if (s.linkProAppraise.value(l, QStringLiteral("pro_Id")) == id)
                linked << s.linkProAppraise.value(l, QStringLiteral("User_Id"));
        QCOMPARE(linked, seated);
        QCOMPARE(s.projectMsg.value(p, QStringLiteral("NewStatus")) == QStringLiteral("完成"), !linked.isEmpty());
    }
}

QTEST_MAIN(TestSample)
#include "test_sample.moc"
