// The report rules without any screen: archiving a project, deleting log
// rows, the export name and the saving of a report, each with its accepted
// case, every refusal with its exact message, and database failures that
// leave the file and the caches as they were.
#include "RuleTestSupport.h"
#include "TestApp.h"
#include "rules/ReportExport.h"
#include "reports/rules/ReportRules.h"
#include "rules/ReportWorkbooks.h"
#include "sheets/XlsxPackage.h"
#include "sheets/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

using namespace rules::reports;
using rules::Outcome;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The message the tests expect whenever a project, link, expert or log row that a rule needs is
// not in the file; refusals for a bad project id and for a missing row share it.
const QString kNoMatch = S("没有匹配的记录！");
// The text the tests expect for a failed write; in each case that uses it, failWritesTo has
// blocked writes, and its second line is the error those blocked writes report.
const QString kDbFailure = S("数据库读写失败。\nwrite refused");

// Projects of the manager 0002 and the log:
//   0001 进行中, experts 000001 张三 ★★★☆☆, 000002 李四 ★★★★★, 000003 王五 ★★★★☆
//   0002 已撤项, expert 000001
//   0003 its experts never drawn (未完成)
//   log rows 000001..000006
struct Fixture {
    // Owns the test's folder and paths; its builder writes the data file that every store below
    // reads.
    TestApp app;
    // The store under test is made only after the builder has finished, so that LoadAll fills its
    // caches from the complete file.
    std::unique_ptr<data::DataStore> store;

    Fixture() {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        // The builder returns each new id; going by the listing above, the experts get 000001,
        // 000002 and 000003 in the order they are added.
        const QString e1 = b->addExpert(S("张三"), {{QStringLiteral("star_number"), S("★★★☆☆")}});
        const QString e2 = b->addExpert(S("李四"), {{QStringLiteral("star_number"), S("★★★★★")}});
        const QString e3 = b->addExpert(S("王五"), {{QStringLiteral("star_number"), S("★★★★☆")}});
        const QString p1 = b->addProject(S("城市道路改造"));
        for (const QString& e : {e1, e2, e3})
            b->addLink(p1, e);
        // Project 0002 is created with Status set and linked to the first expert only, so it can
        // be archived like a running project.
        b->addLink(b->addProject(QStringLiteral("Bridge Repair"), {{QStringLiteral("Status"), S("已撤项")}}), e1);
        // Project 0003 gets no links at all, which is why the listing above counts its experts as
        // never drawn.
        b->addProject(S("办公设备采购"), {{QStringLiteral("NewStatus"), S("未完成")}});
        // Six log rows: odd i goes to the second expert and even i to the first; i % 3 == 0 (i = 0
        // and 3) picks the second action text. For example, i = 3 gives the second expert, the
        // second action and a time ending in :03.
        for (int i = 0; i < 6; ++i)
            b->addLog(i % 2 ? e2 : e1, QStringLiteral("2026-03-01 09:00:0%1").arg(i),
                      i % 3 ? S("被抽取") : S("被删除"));
        // finish must run before the store is built, or LoadAll would read a file that is not yet
        // complete.
        b->finish();
        store = std::make_unique<data::DataStore>(app.paths);
        store->LoadAll();
    }

    // Writes straight into the file, behind the caches' back.
    void removeFromFile(const data::TableDef& table, const data::Criteria& where) {
        // A second store on the same paths, so the removal reaches the file while f.store's caches
        // still hold the row until they are reloaded or caught up.
        data::DataStore other(app.paths);
        data::Work work(other);
        // On failure QVERIFY returns from this helper without committing; the calling test records
        // the failure but keeps running.
        QVERIFY(work.remove(table, where) == 1);
        // Commits the removal so that the row is gone from the file the test's own store will read
        // next.
        work.commit();
    }
};

// Collects `field` from every cached row whose keyField equals key, in cache row order; the list
// is empty when no row matches. For example, ("pro_Id", "0001", "appraise_Id") yields one grade
// per expert linked to 0001.
QStringList column(const data::CachedTable& t, const QString& keyField, const QString& key, const QString& field) {
    QStringList out;
    for (qsizetype r = 0; r < t.count(); ++r)
        if (t.value(r, keyField) == key)
            out << t.value(r, field);
    return out;
}

// The attributes of the first element called `name` in an XML part.
QXmlStreamAttributes elementAttributes(const QByteArray& xml, const QString& name) {
    // readNextStartElement returns false at an end element; the !atEnd() test keeps the loop going
    // so later siblings are still reached. The loop stops at the end of the document or on a read
    // error, and then the result is empty attributes.
    QXmlStreamReader r(xml);
    while (r.readNextStartElement() || !r.atEnd())
        if (r.isStartElement() && r.name() == name)
            return r.attributes();
    return {};
}

// The text of the workbook's defined name `name`; empty when it has none.
QString definedName(const QByteArray& workbookXml, const QString& name) {
    // Walks every token, because definedName elements sit nested inside definedNames.
    // readElementText returns the reference text, such as a sheet name followed by a cell range.
    QXmlStreamReader r(workbookXml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"definedName"
            && r.attributes().value(QStringLiteral("name")) == name)
            return r.readElementText();
    return {};
}

} // namespace

// Each *_data slot supplies the rows that its same-named test reads with QFETCH.
class TestReportRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void evaluationsAsStored();
    void checkArchivable_data();
    void checkArchivable();
    void archive_data();
    void archive();
    void deleteLog_data();
    void deleteLog();
    void exportFile_data();
    void exportFile();
    void saveReport_data();
    void saveReport();
    void savedPageSetup_data();
    void savedPageSetup();
    void longValuesWrapInProjectReport_data();
    void longValuesWrapInProjectReport();
};

// Stores a grade and comment for expert 000002 on project 0001 and an off-scale rating for 000003,
// then removes expert 000001 from the file only.
void TestReportRules::evaluationsAsStored() {
    Fixture f;
    {
        data::Work work(*f.store);
        work.update(
            data::tables::linkProAppraise,
            {{QStringLiteral("pro_Id"), QStringLiteral("0001")}, {QStringLiteral("User_Id"), QStringLiteral("000002")}},
            {{QStringLiteral("appraise_Id"), QStringLiteral("04")}, {QStringLiteral("Appraise_Msg"), S("认真")}});
        work.update(data::tables::expertMsg, {{QStringLiteral("Id"), QStringLiteral("000003")}},
                    {{QStringLiteral("star_number"), S("五星")}});
        work.commit();
    }
    // The reload comes after the commit so the caches hold the updates before the file-only
    // removal that follows.
    f.store->LoadAll();
    f.removeFromFile(data::tables::expertMsg, {{QStringLiteral("Id"), QStringLiteral("000001")}});
    // Refreshes just the expert table from the file, so evaluations sees 000001 as missing while
    // the link row for 000001 stays.
    f.store->catchUp({data::tables::expertMsg.name});
    const std::vector<Evaluation> e = evaluations(*f.store, QStringLiteral("0001"));
    QCOMPARE(e.size(), size_t(3));
    // An expert who left the register keeps his row, without name or rating.
    QCOMPARE(e[0].linkUserId, QStringLiteral("000001"));
    QCOMPARE(e[0].expertId, QString());
    QCOMPARE(e[0].name, QString());
    QCOMPARE(e[0].grade, QStringLiteral("01")); // none stored yet
    QCOMPARE(e[0].star, QString());
    QCOMPARE(e[1].name, S("李四"));
    QCOMPARE(e[1].grade, QStringLiteral("04"));
    QCOMPARE(e[1].comment, S("认真"));
    QCOMPARE(e[1].star, QStringLiteral("1")); // the first of the five offered ratings
    QCOMPARE(e[2].star, QString()); // a rating that is none of the five
    // Project 0003 has no link rows, so no evaluations are expected for it.
    QVERIFY(evaluations(*f.store, QStringLiteral("0003")).empty());
}

// Each row gives the project id, the expected outcome kind and its exact text; rows that are
// accepted expect empty text.
void TestReportRules::checkArchivable_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("in progress") << "0001"
                                 << "done" << QString();
    QTest::newRow("withdrawn") << "0002"
                               << "done" << QString();
    QTest::newRow("experts never drawn") << "0003"
                                         << "forbidden"
                                         << S("此项目为新建未完成项目（还没有进行专家抽取），所以不能归档！");
    QTest::newRow("no such project") << "0099"
                                     << "forbidden" << kNoMatch;
    // An empty id is refused with the same message as an id that does not exist.
    QTest::newRow("no project chosen") << ""
                                       << "forbidden" << kNoMatch;
}

void TestReportRules::checkArchivable() {
    QFETCH(QString, project);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    // checkArchivable only checks; it takes no Work and the test makes no write around it.
    const Outcome o = rules::reports::checkArchivable(*f.store, project);
    QCOMPARE(kindOf(o), kind);
    QCOMPARE(o.text(), message);
}

// input names the field a refusal points at ("comment"); it is empty for every other outcome.
void TestReportRules::archive_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("change"); // what happens before the rule runs
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("input");
    QTest::newRow("accepted") << "0001"
                              << ""
                              << "done" << S("归档成功。") << QString();
    QTest::newRow("withdrawn project") << "0002"
                                       << ""
                                       << "done" << S("归档成功。") << QString();
    QTest::newRow("a comment missing") << "0001"
                                       << "no comment"
                                       << "refused" << S("请对所有专家进行评价。") << "comment";
    QTest::newRow("a comment of blanks") << "0001"
                                         << "blank comment"
                                         << "refused" << S("请对所有专家进行评价。") << "comment";
    QTest::newRow("experts never drawn") << "0003"
                                         << ""
                                         << "forbidden"
                                         << S("此项目为新建未完成项目（还没有进行专家抽取），所以不能归档！")
                                         << QString();
    QTest::newRow("no such project") << "0099"
                                     << ""
                                     << "forbidden" << kNoMatch << QString();
    QTest::newRow("an expert left the file") << "0001"
                                             << "expert gone"
                                             << "forbidden" << kNoMatch << QString();
    QTest::newRow("a link left the file") << "0001"
                                          << "link gone"
                                          << "forbidden" << kNoMatch << QString();
    // Each of the three failing rows blocks writes to one table the archive touches. All of them
    // expect the file and the caches unchanged, so writes made earlier in the same archive must
    // not stay.
    QTest::newRow("project write fails") << "0001"
                                         << "fail project_msg"
                                         << "failed" << kDbFailure << QString();
    QTest::newRow("rating write fails") << "0001"
                                        << "fail expert_msg"
                                        << "failed" << kDbFailure << QString();
    QTest::newRow("grade write fails") << "0001"
                                       << "fail link_pro_appraise"
                                       << "failed" << kDbFailure << QString();
}

void TestReportRules::archive() {
    QFETCH(QString, project);
    QFETCH(QString, change);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, input);
    Fixture f;
    // Starts from the stored evaluations and fills in a valid grade, rating and comment for each,
    // so the accepted case passes and every change below breaks exactly one thing. For 0003 and
    // 0099 the list is empty and the loop does nothing.
    std::vector<Evaluation> given = evaluations(*f.store, project);
    for (size_t i = 0; i < given.size(); ++i) {
        given[i].grade = QStringLiteral("02");
        given[i].star = QStringLiteral("2");
        given[i].comment = S("评价%1").arg(i + 1);
    }
    // These changes come after `given` was built. The removals go to the file without catchUp, so
    // the caches still list the row, yet the test expects kNoMatch.
    if (change == QLatin1String("no comment"))
        given[1].comment.clear();
    else if (change == QLatin1String("blank comment"))
        given[2].comment = QStringLiteral("   ");
    else if (change == QLatin1String("expert gone"))
        f.removeFromFile(data::tables::expertMsg, {{QStringLiteral("Id"), QStringLiteral("000002")}});
    else if (change == QLatin1String("link gone"))
        f.removeFromFile(data::tables::linkProAppraise,
                         {{QStringLiteral("pro_Id"), project}, {QStringLiteral("User_Id"), QStringLiteral("000003")}});
    else if (change.startsWith(QLatin1String("fail ")))
        failWritesTo(f.app.paths, change.mid(5));
    // Snapshots of the file and caches are taken after the change and before the rule runs, so a
    // refused or failed archive can be compared with them exactly.
    const QStringList fileBefore = fileRows(f.app.paths);
    const QStringList cachesBefore = cachedRows(*f.store);

    const Outcome o = archiveProject(*f.store, {project, given});
    QCOMPARE(kindOf(o), kind);
    QCOMPARE(o.text(), message);
    QCOMPARE(o.input(), input);
    // Any outcome that is not ok (refused, forbidden or failed) must leave both the file and the
    // caches as they were.
    if (!o.ok()) {
        QCOMPARE(fileRows(f.app.paths), fileBefore);
        QCOMPARE(cachedRows(*f.store), cachesBefore);
        return;
    }
    const data::DataStore& st = *f.store;
    const QString pro = QStringLiteral("pro_Id");
    // The status becomes the archived value for the withdrawn project 0002 as well as for the
    // running one.
    QCOMPARE(st.projectMsg.lookup(QStringLiteral("Id"), project, QStringLiteral("Status")), S("已归档"));
    // One "02" per linked expert: QStringList(n, value) repeats the value n times.
    QCOMPARE(column(st.linkProAppraise, pro, project, QStringLiteral("appraise_Id")),
             QStringList(qsizetype(given.size()), QStringLiteral("02")));
    QCOMPARE(column(st.linkProAppraise, pro, project, QStringLiteral("Appraise_Msg")).first(), S("评价1"));
    // The rating is written to the expert register, not the link row, so expert 000001 changes
    // from three stars to the rating given.
    QCOMPARE(st.expertMsg.lookup(QStringLiteral("Id"), QStringLiteral("000001"), QStringLiteral("star_number")),
             S("★★★★☆")); // the second of the five offered ratings
    // The caches were reloaded: they show what the file holds.
    QCOMPARE(cachedRows(*f.store), fileRows(f.app.paths));
}

void TestReportRules::deleteLog_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Deleting log ids 000001 and 000004 should leave four of the six rows.
    QTest::newRow("two rows") << QStringList{"000001", "000004"} << false << "done" << QString();
    QTest::newRow("no row ticked") << QStringList{} << false << "refused" << S("请您至少选择一条记录！");
    // 000099 is not a log id, so the whole request is forbidden and 000001 stays as well (the
    // snapshot comparison below checks this).
    QTest::newRow("a row left the file") << QStringList{"000001", "000099"} << false << "forbidden" << kNoMatch;
    QTest::newRow("database failure") << QStringList{"000002"} << true << "failed" << kDbFailure;
}

void TestReportRules::deleteLog() {
    QFETCH(QStringList, ids);
    QFETCH(bool, failing);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    if (failing)
        failWritesTo(f.app.paths, QStringLiteral("link_expert_seldel"));
    const QStringList fileBefore = fileRows(f.app.paths);
    const QStringList cachesBefore = cachedRows(*f.store);

    // checkLogDeletion sees only the list: an empty list is refused, and any other list passes,
    // including one holding 000099, which only deleteLogRows can reject.
    QCOMPARE(kindOf(checkLogDeletion(ids)), ids.isEmpty() ? QStringLiteral("refused") : QStringLiteral("done"));
    const Outcome o = deleteLogRows(*f.store, ids);
    QCOMPARE(kindOf(o), kind);
    QCOMPARE(o.text(), message);
    if (!o.ok()) {
        QCOMPARE(fileRows(f.app.paths), fileBefore);
        QCOMPARE(cachedRows(*f.store), cachesBefore);
        return;
    }
    // The cache must shrink by exactly the number of ids; two ids out of six leave four.
    QCOMPARE(f.store->linkExpertSeldel.count(), 6 - ids.size());
    for (const QString& id : ids)
        QCOMPARE(f.store->linkExpertSeldel.find(QStringLiteral("Id"), id), -1);
    QCOMPARE(cachedRows(*f.store), fileRows(f.app.paths));
}

void TestReportRules::exportFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString tpl = S("新文件名不能和模板文件名相同！");
    QTest::newRow("a file in any folder") << "/home/u/文档/抽取记录_滨江大桥_2024-03-05.xlsx"
                                          << "done" << QString();
    // A blank path is refused with empty text, so nothing is shown to the user.
    QTest::newRow("nothing chosen") << "  "
                                    << "refused" << QString();
    // A path ending in a separator names a folder but no file, so it is refused.
    QTest::newRow("a folder, no name") << "/home/u/"
                                       << "refused" << QString();
    QTest::newRow("the project template") << "/srv/quorva/ProExpert_Plate.xlsx"
                                          << "forbidden" << tpl;
    // Only the file name is compared, without regard to case and whatever the folder, so a
    // template's name in /tmp in other case is still forbidden.
    QTest::newRow("a template's name elsewhere, other case") << "/tmp/proexpert_plate.XLSX"
                                                              << "forbidden" << tpl;
    QTest::newRow("the import template") << "/srv/quorva/EXPERTMSG_PLATE.xlsx"
                                         << "forbidden" << tpl;
    // The database file's name is forbidden with the same message as the templates.
    QTest::newRow("the database") << "/srv/quorva/prosys.mdb"
                                  << "forbidden" << tpl;
    // The name must match in full; extra text after the template's name makes it acceptable.
    QTest::newRow("a name that only starts like one") << "/srv/quorva/ProExpert_Plate 副本.xlsx"
                                                      << "done" << QString();
}

void TestReportRules::exportFile() {
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // checkExportFile takes only the path, so no fixture or store is needed.
    const Outcome r = rules::reports::checkExportFile(path);
    QCOMPARE(kindOf(r), kind);
    QCOMPARE(r.text(), message);
}

void TestReportRules::saveReport_data() {
    QTest::addColumn<QString>("report"); // log or project
    QTest::addColumn<QString>("plate"); // the project template: copied, missing or damaged
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("said"); // how the failure begins
    const QString plateFailure = S("报表模板文件 ProExpert_Plate.xlsx 不存在或无法读取。");
    // The log report uses no template, so a missing template still lets it succeed.
    QTest::newRow("log") << "log"
                         << "missing"
                         << "log.xlsx" << true << "";
    QTest::newRow("project") << "project"
                             << "copied"
                             << "p.xlsx" << true << "";
    // The target's folder does not exist; only the start of the failure text is fixed.
    QTest::newRow("log into a missing folder") << "log"
                                               << "missing"
                                               << "gone/log.xlsx" << false << "导出文件夹";
    QTest::newRow("template missing") << "project"
                                      << "missing"
                                      << "p.xlsx" << false << plateFailure;
    QTest::newRow("template damaged") << "project"
                                      << "damaged"
                                      << "p.xlsx" << false << plateFailure;
}

void TestReportRules::saveReport() {
    QFETCH(QString, report);
    QFETCH(QString, plate);
    QFETCH(QString, target);
    QFETCH(bool, done);
    QFETCH(QString, said);
    Fixture f;
    // The place in the app folder where projectWorkbook is expected to find the project template.
    const QString tpl = f.app.paths.file(data::AppPaths::projectTemplateName());
    if (plate == QLatin1String("copied")) {
        QVERIFY(
            QFile::copy(qEnvironmentVariable("QUORVA_TEMPLATE_DIR") + QStringLiteral("/ProExpert_Plate.xlsx"), tpl));
    } else if (plate == QLatin1String("damaged")) {
        QFile file(tpl);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes begin like a zip package, but the file cannot be read as a workbook, which
        // gives the "damaged" case.
        file.write(QByteArray("PK\x03\x04 not a workbook").repeated(20));
    }
    // What an export killed half way an hour ago left, and one being
    // written by another program just now.
    const QString stale = f.app.paths.file(QStringLiteral(".old.xlsx.a1B2c3.tmp"));
    const QString writing = f.app.paths.file(QStringLiteral(".now.xlsx.d4E5f6.tmp"));
    for (const QString& leftover : {stale, writing}) {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK half a workbook");
    }
    {
        QFile file(stale);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Backdates the first leftover by an hour; the second keeps the current time.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // Hidden is needed for the dot-named leftovers to be listed; a failed save must leave exactly
    // this listing.
    const QStringList before = QDir(f.app.folder()).entryList(QDir::Files | QDir::Hidden);
    const QString path = f.app.paths.file(target);

    Outcome o = Outcome::done();
    if (report == QLatin1String("log")) {
        // Two log rows whose cells read "row-col", for example "0-1".
        const LogTable log{2, [](qsizetype row, int col) { return QStringLiteral("%1-%2").arg(row).arg(col); }};
        o = rules::reports::saveReport(buildLogWorkbook(log), path);
    } else {
        ProjectReportInput in;
        // Eleven project values and a single expert of nine fields.
        in.values = QStringList(11, S("项目"));
        in.experts = {QStringList(9, S("专家"))};
        const rules::Result<sheets::Workbook> book = projectWorkbook(f.app.paths, in);
        // A template failure comes from projectWorkbook's own outcome, and saveReport is never
        // called.
        o = book.ok() ? rules::reports::saveReport(book.value(), path) : book.outcome();
    }
    if (done) {
        QCOMPARE(kindOf(o), QStringLiteral("done"));
        // Success text is the full target path followed by the success message.
        QCOMPARE(o.text(), path + S("文件生成成功。"));
        QVERIFY(sheets::openXlsx(path).ok());
        // The stale leftover is gone from the export's folder; the fresh one stays.
        QCOMPARE(QFileInfo::exists(stale), QFileInfo(path).absolutePath() != QFileInfo(stale).absolutePath());
        QVERIFY(QFileInfo::exists(writing));
    } else {
        QCOMPARE(kindOf(o), QStringLiteral("failed"));
        QVERIFY2(o.text().startsWith(said), qPrintable(o.text()));
        // The listing is unchanged after a failure: no new temp file, no partial target, and the
        // stale leftover is not removed either.
        QCOMPARE(QDir(f.app.folder()).entryList(QDir::Files | QDir::Hidden), before);
    }
}

// An expert row is full, so a value wider than its cell would be cut at the
// cells beside it: the cell wraps it and the row grows to hold the lines;
// values that fit leave the template's row as it is.
void TestReportRules::longValuesWrapInProjectReport_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("two-character name") << S("王五") << false;
    QTest::newRow("latin name that fits") << S("Li Ming") << false;
    QTest::newRow("latin name too wide") << S("TempExpert One Two Three") << true;
    QTest::newRow("long Chinese name") << S("张晓东（中国建筑科学研究院有限公司高级工程师）") << true;
}

void TestReportRules::longValuesWrapInProjectReport() {
    QFETCH(QString, name);
    QFETCH(bool, wraps);
    Fixture f;
    const QString plate = qEnvironmentVariable("QUORVA_TEMPLATE_DIR") + QStringLiteral("/ProExpert_Plate.xlsx");
    // The project report needs the real template copied into the app folder before projectWorkbook
    // runs.
    QVERIFY(QFile::copy(plate, f.app.paths.file(data::AppPaths::projectTemplateName())));
    ProjectReportInput in;
    in.values = QStringList(11, S("项目"));
    in.departmentName = name;
    // Nine fields per expert, with the tested name in field 1.
    QStringList first(9, S("男"));
    first[1] = name;
    // The second expert keeps short values, so row + 1 serves as the unwrapped control row.
    in.experts = {first, QStringList(9, S("男"))};
    const rules::Result<sheets::Workbook> book = projectWorkbook(f.app.paths, in);
    QVERIFY(book.ok());
    const sheets::Sheet* sheet = book.value().sheetAt(0);
    // Row 14, column 2 is where the test expects the first expert's name to land.
    const int row = 14, nameCol = 2;
    QCOMPARE(sheet->value(row, nameCol), name);
    QCOMPARE(sheet->format(row, nameCol).wrapText, wraps);
    QVERIFY(!sheet->format(row + 1, nameCol).wrapText);
    // The department beside its label is wrapped the same way.
    QCOMPARE(sheet->format(sheets::cellRef(u"D7")).wrapText, wraps);
    if (wraps) {
        // At least two lines of the cell's font.
        QVERIFY(sheet->rowHeight(row) >= 2 * sheet->format(row, nameCol).fontSize);
        QVERIFY(sheet->rowHeight(row) > sheet->rowHeight(row + 1));
    } else {
        // Values that fit leave both expert rows at the same height.
        QCOMPARE(sheet->rowHeight(row), sheet->rowHeight(row + 1));
    }
}

// A saved report prints as its preview shows it: the log sheet landscape with
// narrow side margins and its headings repeated, the project sheet as its
// template is set up. Checked in the saved file's own XML, then read back.
void TestReportRules::savedPageSetup_data() {
    QTest::addColumn<QString>("report"); // log or project
    QTest::newRow("log") << "log";
    QTest::newRow("project") << "project";
}

void TestReportRules::savedPageSetup() {
    QFETCH(QString, report);
    Fixture f;
    const QString path = f.app.paths.file(QStringLiteral("r.xlsx"));
    // Starts from a default PageSetup; the log case overrides fields and the project case replaces
    // it with the template's setup.
    sheets::PageSetup expected;
    Outcome o = Outcome::done();
    if (report == QLatin1String("log")) {
        expected.orientation = sheets::Orientation::Landscape;
        // 1 / 2.54 inch is one centimetre; pageMargins in the saved XML are in inches.
        expected.margins.left = expected.margins.right = 1 / 2.54;
        // Zero-based row 2; the check below adds 1, so the saved titles must end in "!$3:$3".
        expected.printTitleRows = sheets::RowSpan{2, 2};
        const LogTable log{300, [](qsizetype row, int col) { return QStringLiteral("%1-%2").arg(row).arg(col); }};
        o = rules::reports::saveReport(buildLogWorkbook(log), path);
    } else {
        const QString plate = qEnvironmentVariable("QUORVA_TEMPLATE_DIR") + QStringLiteral("/ProExpert_Plate.xlsx");
        QVERIFY(QFile::copy(plate, f.app.paths.file(data::AppPaths::projectTemplateName())));
        const rules::Result<sheets::Workbook> tpl = sheets::openXlsx(plate);
        QVERIFY(tpl.ok());
        // The project sheet is expected to keep the template's own page setup.
        expected = tpl.value().sheetAt(0)->pageSetup();
        ProjectReportInput in;
        in.values = QStringList(11, S("项目"));
        in.experts = std::vector<QStringList>(3, QStringList(9, S("专家")));
        const rules::Result<sheets::Workbook> book = projectWorkbook(f.app.paths, in);
        QVERIFY(book.ok());
        // The expert table shrinks from ten rows to three below the titles.
        if (expected.printArea && expected.printArea->lastRow >= 14)
            expected.printArea->lastRow -= 7;
        o = rules::reports::saveReport(book.value(), path);
    }
    QCOMPARE(kindOf(o), QStringLiteral("done"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Opens the saved zip bytes to read raw parts, so the XML is checked as written and not only
    // through openXlsx.
    const sheets::detail::XlsxPackage package(bytes);
    const QByteArray sheetXml = package.part(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray workbookXml = package.part(QStringLiteral("xl/workbook.xml"));
    const QXmlStreamAttributes setup = elementAttributes(sheetXml, QStringLiteral("pageSetup"));
    const bool landscape = expected.orientation == sheets::Orientation::Landscape;
    QCOMPARE(setup.value(QStringLiteral("orientation")).toString(), landscape ? S("landscape") : S("portrait"));
    const QXmlStreamAttributes margins = elementAttributes(sheetXml, QStringLiteral("pageMargins"));
    QVERIFY2(!margins.isEmpty(), sheetXml.left(2000).constData());
    // Exact double comparison: the value must survive the text round trip unchanged.
    QCOMPARE(margins.value(QStringLiteral("left")).toDouble(), expected.margins.left);
    QCOMPARE(margins.value(QStringLiteral("right")).toDouble(), expected.margins.right);
    QCOMPARE(margins.value(QStringLiteral("top")).toDouble(), expected.margins.top);
    QCOMPARE(margins.value(QStringLiteral("bottom")).toDouble(), expected.margins.bottom);
    // When the expected paper size is 9 the attribute may be left out; any other value must be
    // written, since a missing attribute reads as 0.
    if (expected.paperSize != 9 || setup.hasAttribute(QStringLiteral("paperSize")))
        QCOMPARE(setup.value(QStringLiteral("paperSize")).toInt(), expected.paperSize);
    const QString titles = definedName(workbookXml, QStringLiteral("_xlnm.Print_Titles"));
    if (expected.printTitleRows)
        QVERIFY2(titles.endsWith(QStringLiteral("!$%1:$%2")
                                     .arg(expected.printTitleRows->first + 1)
                                     .arg(expected.printTitleRows->last + 1)),
                 qPrintable(titles));
    else
        QVERIFY2(titles.isEmpty(), qPrintable(titles));
    // The print-area name must be present exactly when the expected setup has a print area.
    QCOMPARE(definedName(workbookXml, QStringLiteral("_xlnm.Print_Area")).isEmpty(), !expected.printArea);

    // Read back, the sheet is set up as the preview lays it out.
    const rules::Result<sheets::Workbook> saved = sheets::openXlsx(path);
    QVERIFY(saved.ok());
    const sheets::PageSetup& back = saved.value().sheetAt(0)->pageSetup();
    QCOMPARE(back.orientation, expected.orientation);
    QCOMPARE(back.paperSize, expected.paperSize);
    // Pointers to members step through all six margins, including header and footer, which the XML
    // checks above do not cover.
    for (auto side : {&sheets::PageMargins::left, &sheets::PageMargins::right, &sheets::PageMargins::top,
                      &sheets::PageMargins::bottom, &sheets::PageMargins::header, &sheets::PageMargins::footer})
        QCOMPARE(back.margins.*side, expected.margins.*side);
    QCOMPARE(back.printTitleRows, expected.printTitleRows);
    QCOMPARE(back.printArea, expected.printArea);
    QCOMPARE(back.fitToPage, expected.fitToPage);
    QCOMPARE(back.scale, expected.scale);
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReportRules)
#include "test_report_rules.moc"
