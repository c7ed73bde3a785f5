// The expert register's rules without any screen: the stored record built
// from an entry, adding an expert, adding a temporary expert with his log
// row (each numbered above every Id a draw record names), modifying and
// deleting; each accepted, refused for every reason, and
// failing in the database with the file and the caches left as they were.
#include "DrawSeeds.h"
#include "RuleRig.h"
#include "data/ValueHelpers.h"
#include "draws/rules/DrawRules.h"
#include "experts/rules/ExpertRules.h"

using namespace rules::experts;
using data::tables::expertMsg;
using data::tables::linkExpertSeldel;
using data::tables::linkProAppraise;

namespace {
// Two experts, 甲 and 乙, both in project 0001; 丙 in none; one log row.
void fill(sample::Builder& b) {
    // Experts get the Ids 000001, 000002 and 000003 in the order they are added, so the tests
    // expect the next expert to be numbered 000004.
    b.addExpert(QStringLiteral("甲"));
    // Only 乙 gets a telephone here; the other fields of each expert keep whatever the builder
    // gives by default.
    b.addExpert(QStringLiteral("乙"), {{"Telephone", "010-2"}});
    b.addExpert(QStringLiteral("丙"));
    const QString p = b.addProject(QStringLiteral("项目"));
    // These two link rows are the only rows of link_pro_appraise; deleteExperts reads column 1 of
    // each row as the expert Id.
    b.addLink(p, QStringLiteral("000001"));
    b.addLink(p, QStringLiteral("000002"));
    // This is the single log row; add expects a second row only for a temporary expert, and
    // deleteExperts expects this one to survive every case.
    b.addLog(QStringLiteral("000001"), QStringLiteral("2026-01-01 08:00:00"), QStringLiteral("被抽取"));
}

// An entry as the form gives it: the name typed, every list at `item`.
ExpertEntry entryNamed(const QString& name, int item = 0) {
    // The name goes in the text slot kNamePosition, and the other text fields stay as the entry
    // leaves them.
    ExpertEntry e;
    e.text[kNamePosition] = name;
    // Every field chosen from a list gets the same index `item`, so 0 picks each list's first
    // entry, 1 its second, and -1 leaves the field unchosen.
    for (const ExpertField& f : expertFields())
        if (f.input != Input::Text && f.input != Input::LongText)
            e.chosen[size_t(f.pos)] = item;
    return e;
}

// This looks a stored row's column up by field name; QStringList::value gives an empty string
// rather than failing when the index is outside the row.
QString field(const QStringList& row, const char* name) {
    return row.value(expertMsg.fieldIndex(QString::fromLatin1(name)));
}

// The tables these rules may write.
Snapshot snapshot(const RuleRig& rig) { return Snapshot(rig, {&expertMsg, &linkExpertSeldel, &linkProAppraise}); }

// 000004 is one above the three experts of fill; the same text is expected for register and
// temporary experts alike.
const QString kAdded = QStringLiteral("done: 增加成功。专家“张伟”的编号为 000004。");
const QString kNoRight = QStringLiteral("forbidden: 您没有此操作的权限！");
const QString kNoName = QStringLiteral("refused(name): 请输入专家姓名！");
const QString kNoRecord = QStringLiteral("forbidden: 没有匹配的记录！");
const QString kWriteFailed = QStringLiteral("failed: 数据库读写失败。");
// The name of 26 copies of U+5F20 counts as 26 × 2 = 52 bytes against the 50 the field allows,
// which matches the numbers in this message.
const QString kNameTooLong =
    QStringLiteral("refused(name): “专家姓名”最多 50 个字节（一个汉字算 2 个字节），现在是 52 个字节，请缩短。");
} // namespace

// Each case builds its own RuleRig, so no case sees another's writes; failWrites makes the named
// table's writes fail so the rollback of file and caches can be checked.
class TestExpertRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void record_data();
    void record();
    void add_data();
    void add();
    void addAboveIdsNamedByDraws_data();
    void addAboveIdsNamedByDraws();
    void modifyExpert_data();
    void modifyExpert();
    void editorEntryChecks_data();
    void editorEntryChecks();
    void deleteExperts_data();
    void deleteExperts();
};

// Each row builds an entry with every list at `item`, then overrides area and province, and checks
// one stored column of the record.
void TestExpertRules::record_data() {
    QTest::addColumn<int>("item"); // chosen in every list
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("province");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    // The Id column stays empty because the save, not expertRecord, numbers the expert.
    QTest::newRow("Id left for the save") << 0 << 0 << 0 << "Id"
                                          << "";
    QTest::newRow("name as typed") << 0 << 0 << 0 << "Name"
                                   << "张伟";
    // An empty text field is stored as a single blank, not as an empty string.
    QTest::newRow("empty text as a blank") << 0 << 0 << 0 << "birth_date"
                                           << " ";
    QTest::newRow("first status") << 0 << 0 << 0 << "Status"
                                  << "启用";
    // With index 1 in every list the nature list's second entry is stored, and the expected text
    // is "临时".
    QTest::newRow("second nature") << 1 << 1 << 0 << "Is_temp"
                                   << "临时";
    // With nothing chosen a status column is stored as a blank, while the coded columns in the
    // next rows fall back to "00".
    QTest::newRow("no status chosen: a blank") << -1 << -1 << -1 << "Status"
                                               << " ";
    QTest::newRow("no degree chosen: code 00") << -1 << -1 << -1 << "degree_type_id"
                                               << "00";
    // Index 1 of the category list is expected to be stored as code 0002.
    QTest::newRow("category by position") << 1 << 1 << 0 << "type_Id"
                                          << "0002";
    // The province index counts within the list of the chosen area; area index 2 with province
    // index 1 is expected to be stored as code 14.
    QTest::newRow("province within the third area") << 0 << 2 << 1 << "province_id"
                                                    << "14";
    QTest::newRow("no province chosen: code 00") << 0 << 2 << -1 << "province_id"
                                                 << "00";
    // Reg_date is the date passed to expertRecord, here 2024-05-06.
    QTest::newRow("registration date given") << 0 << 0 << 0 << "Reg_date"
                                             << "2024-05-06";
}

void TestExpertRules::record() {
    QFETCH(int, item);
    QFETCH(int, area);
    QFETCH(int, province);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    ExpertEntry e = entryNamed(QStringLiteral("张伟"), item);
    // Area and province are set after entryNamed so that they can differ from `item`, which fills
    // every other list.
    e.chosen[kAreaPosition] = area;
    e.chosen[kProvincePosition] = province;
    const QStringList values = expertRecord(e, QStringLiteral("2024-05-06"));
    // The record has exactly one value per expertMsg field, whatever the entry holds.
    QCOMPARE(values.size(), qsizetype(expertMsg.fields.size()));
    QCOMPARE(values.value(expertMsg.fieldIndex(field)), stored);
}

// Every case below runs twice, once as a register expert and once as a temporary one, with the row
// name prefixed for the temporary run.
void TestExpertRules::add_data() {
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failing"); // table whose writes fail
    QTest::addColumn<QString>("outcome");
    for (const bool temporary : {false, true}) {
        auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s%s", temporary ? "temporary, " : "", what) << temporary;
        };
        row("administrator") << "admin"
                             << "张伟"
                             << "" << kAdded;
        row("project manager") << "pm"
                               << "张伟"
                               << "" << kAdded;
        row("company leader") << "leader"
                              << "张伟"
                              << "" << kNoRight;
        row("no name") << "admin"
                       << ""
                       << "" << kNoName;
        // A leader with no name gets the rights refusal, so rights are checked before the name.
        row("no right comes before no name") << "leader"
                                             << ""
                                             << "" << kNoRight;
        row("a name longer than its field") << "admin" << QString(26, QChar(0x5F20)) << "" << kNameTooLong;
        // Only the expert table's writes fail here; the expected outcome is the write-failed
        // message and nothing changed.
        row("the register refuses the write") << "pm"
                                              << "张伟"
                                              << "expert_msg" << kWriteFailed;
    }
    // This case is temporary only: the log write fails after the expert write would have
    // succeeded, and the expert must not be kept either, so both writes stand or fall together.
    QTest::newRow("temporary, the log refuses the write: no expert either") << true << "pm"
                                                                            << "张伟"
                                                                            << "link_expert_seldel" << kWriteFailed;
}

// A register expert, or a temporary one with his log row and his place on the
// drawn list.
void TestExpertRules::add() {
    QFETCH(bool, temporary);
    QFETCH(QString, who);
    QFETCH(QString, name);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    RuleRig rig(fill);
    // The table named by `failing` refuses writes from here on.
    rig.failWrites(failing);
    const rules::DrawnExpert already{.id = QStringLiteral("000002"), .name = QStringLiteral("乙")};
    // The drawn list already holds 乙, so the test can check that a new temporary expert is
    // appended and the existing entry is left alone.
    rules::DrawnList drawn{already};
    // The file and caches are taken before the call so that a refusal or failure can be checked
    // against them.
    const Snapshot before = snapshot(rig);
    // The entry says "正式": a temporary expert is "临时" whatever it says.
    ExpertEntry entry = entryNamed(name);
    // Slot 19 is set so that the drawn list's telephone cell, expected as 0571-1 below, comes from
    // the entry.
    entry.text[19] = QStringLiteral("0571-1");
    const rules::Outcome added = temporary ? addTemporaryExpert(*rig.store, actorOf(who), entry, drawn)
                                           : rules::experts::addExpert(*rig.store, actorOf(who), entry);
    QCOMPARE(described(added), outcome);
    // On any outcome other than success, the file, the caches and the drawn list must be as they
    // were.
    if (outcome != kAdded) {
        before.verifyUnchanged();
        QCOMPARE(drawn, rules::DrawnList{already});
        return;
    }
    const QList<QStringList> experts = rig.stored(expertMsg);
    // Four rows: the three from fill plus the one just added, which sorts last.
    QCOMPARE(experts.size(), 4);
    QCOMPARE(field(experts.last(), "Id"), QStringLiteral("000004"));
    QCOMPARE(field(experts.last(), "Name"), name);
    QCOMPARE(field(experts.last(), "Is_temp"), temporary ? QStringLiteral("临时") : QStringLiteral("正式"));
    // The registration date is the day's stored date from data::storedDate, not a value from the
    // entry.
    QCOMPARE(field(experts.last(), "Reg_date"), data::storedDate());
    // The cache must be refreshed to match the file after a successful add.
    QCOMPARE(rig.cached(expertMsg), experts);

    const QList<QStringList> log = rig.stored(linkExpertSeldel);
    QCOMPARE(rig.cached(linkExpertSeldel), log);
    QCOMPARE(drawn.front(), already);
    if (!temporary) {
        // A register expert leaves the log with only fill's row and the drawn list with only 乙.
        QCOMPARE(log.size(), 1); // no log row for a register expert
        QCOMPARE(drawn.size(), size_t(1));
        return;
    }
    QCOMPARE(log.size(), 2);
    // The new log row's first two columns are expected as 000002 and 000004, and column 3 carries
    // the same text as fill's log row.
    QCOMPARE(log.last().mid(0, 2), (QStringList{"000002", "000004"}));
    QCOMPARE(log.last().value(3), QStringLiteral("被抽取"));
    QCOMPARE(drawn.size(), size_t(2));
    // The expected drawn row reads the province and category names from the store's tables by row
    // index, rather than from literal strings.
    const rules::DrawnExpert drawnNow{.id = QStringLiteral("000004"),
                                      .name = name,
                                      .sex = QStringLiteral("男"),
                                      .province = rig.store->resourceProvince.value(1, QStringLiteral("Name")),
                                      .category = rig.store->expertType.value(0, QStringLiteral("Name")),
                                      .fieldOfWork = QStringLiteral(" "),
                                      .nature = QStringLiteral("临时"),
                                      .telephone = QStringLiteral("0571-1"),
                                      .mobile = QStringLiteral(" ")};
    // The rows are compared by their cells, the form the drawn list shows.
    QCOMPARE(drawn.back().cells(), drawnNow.cells());
}

void TestExpertRules::addAboveIdsNamedByDraws_data() {
    QTest::addColumn<bool>("temporary");
    // 丙 is only in the pool in one case, and was taken and then had his log rows removed in the
    // other.
    QTest::addColumn<QString>("role"); // what a draw made of 丙 (000003) before he was deleted
    for (const bool temporary : {false, true})
        for (const char* role : {"pool", "chosen"})
            QTest::addRow("%s%s", temporary ? "temporary, " : "", role) << temporary << QString::fromLatin1(role);
}

// 丙, the highest-numbered expert, was in a draw (only in its pool, or taken
// and his log rows deleted since), then deleted from the register: whoever is
// added next gets an Id above his, never his own.
void TestExpertRules::addAboveIdsNamedByDraws() {
    QFETCH(bool, temporary);
    QFETCH(QString, role);
    RuleRig rig(fill);
    data::DataStore& store = *rig.store;
    const QString bing = QStringLiteral("000003");
    // A draw seeded from 1 is made for the pool of all three experts and then confirmed below.
    rules::draws::PendingDraw d = rules::draws::makeDraw(
        store, actorOf(QStringLiteral("pm")), {{}, QStringLiteral("draft"), {}, {}}, {}, {}, testing::seedsFrom(1));
    QCOMPARE(d.record.pool, (QStringList{"000001", "000002", bing}));
    // Row 2 of the draw's experts is 丙, the last Id of the pool checked above.
    const qsizetype taken = role == QLatin1String("pool") ? 0 : 2;
    QVERIFY(rules::draws::confirmDraw(store, d, {rules::DrawnExpert::of(store, d.experts.row(taken))}).ok());
    {
        // Removing 丙's log rows leaves the draw record as the only place that still names 000003.
        data::Work work(store);
        work.remove(linkExpertSeldel, {{QStringLiteral("User_Id"), bing}});
        work.commit();
    }
    // Deleting 丙 leaves 000002 as the highest Id in the register, yet 000003 is still named by the
    // draw.
    QCOMPARE(described(rules::experts::deleteExperts(store, actorOf(QStringLiteral("admin")), {bing})),
             QStringLiteral("done"));

    rules::DrawnList drawn;
    const rules::Outcome added =
        temporary ? addTemporaryExpert(store, actorOf(QStringLiteral("pm")), entryNamed(QStringLiteral("丁")), drawn)
                  : addExpert(store, actorOf(QStringLiteral("pm")), entryNamed(QStringLiteral("丁")));
    // The new expert gets 000004, above the Id the draw names, rather than reusing 000003.
    QCOMPARE(described(added), QStringLiteral("done: 增加成功。专家“丁”的编号为 000004。"));
    const QList<QStringList> experts = rig.stored(expertMsg);
    // Three rows: 甲, 乙 and the new 丁.
    QCOMPARE(experts.size(), 3);
    QCOMPARE(field(experts.last(), "Id"), QStringLiteral("000004"));
    QCOMPARE(field(experts.last(), "Name"), QStringLiteral("丁"));
    // The temporary expert's log row names the same new Id in column 1.
    if (temporary)
        QCOMPARE(rig.stored(linkExpertSeldel).last().value(1), QStringLiteral("000004"));
}

void TestExpertRules::modifyExpert_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("administrator") << "admin"
                                   << "000002"
                                   << "乙乙"
                                   << ""
                                   << "done: 修改成功。";
    // A project manager may add experts but is refused a modification.
    QTest::newRow("project manager") << "pm"
                                     << "000002"
                                     << "乙乙"
                                     << "" << kNoRight;
    QTest::newRow("no name") << "admin"
                             << "000002"
                             << ""
                             << "" << kNoName;
    // 000099 is not in the register, so the record-not-found refusal is expected.
    QTest::newRow("no longer stored") << "admin"
                                      << "000099"
                                      << "乙乙"
                                      << "" << kNoRecord;
    // No Id at all gets the same refusal as an Id that is not stored.
    QTest::newRow("no expert chosen") << "admin"
                                      << ""
                                      << "乙乙"
                                      << "" << kNoRecord;
    QTest::newRow("database failure") << "admin"
                                      << "000002"
                                      << "乙乙"
                                      << "expert_msg" << kWriteFailed;
}

void TestExpertRules::modifyExpert() {
    QFETCH(QString, who);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    RuleRig rig(fill);
    rig.failWrites(failing);
    const Snapshot before = snapshot(rig);
    // The entry uses index 1 in every list, so the modified row differs from the stored one in
    // more than the name.
    QCOMPARE(described(rules::experts::modifyExpert(*rig.store, actorOf(who), id, entryNamed(name, 1))), outcome);
    // Any outcome not starting with done must leave the file and the caches as the snapshot holds
    // them.
    if (!outcome.startsWith(QLatin1String("done"))) {
        before.verifyUnchanged();
        return;
    }
    const QList<QStringList> experts = rig.stored(expertMsg);
    QCOMPARE(experts.size(), 3);
    // Only the modified expert's row may change; the rows before and after it must stay identical.
    QCOMPARE(experts.at(0), before.of(expertMsg).at(0));
    QCOMPARE(experts.at(2), before.of(expertMsg).at(2));
    // The whole row is rewritten from the entry in the same way expertRecord builds it, with the
    // Id kept in column 0.
    QStringList expected = expertRecord(entryNamed(name, 1), data::storedDate());
    expected[0] = id;
    QCOMPARE(experts.at(1), expected);
    QCOMPARE(rig.cached(expertMsg), experts);
}

namespace {
// 甲 (000001) has a mobile number typed with dashes; 乙 (000002) a birth
// date and company.
void people(sample::Builder& b) {
    // 甲's mobile is stored with dashes, so the duplicate check must compare mobiles with the
    // dashes removed.
    b.addExpert(QStringLiteral("甲"), {{"Mobile", "139-0000-1111"}});
    // 乙's birth date and company feed the rule that treats name, birth date and company together
    // as the same person.
    b.addExpert(QStringLiteral("乙"), {{"birth_date", "1975-03-08"}, {"Company_name", "设计院"}});
}
} // namespace

void TestExpertRules::editorEntryChecks_data() {
    // An empty id adds 丙 (or another name) as a new expert; otherwise the expert with that id is
    // modified.
    QTest::addColumn<QString>("id"); // modify this expert; empty: add
    QTest::addColumn<int>("pos"); // the position set to `value`
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("outcome");
    // %1 is replaced by the mobile as typed.
    const QString mobileStatus = QStringLiteral("refused(txtDis(21)): “手机号码”填写的“%1”不是有效的手机号码：手机号码是以 1 "
                                                "开头的 11 位数字（数字之间可以有空格或“-”）。");
    // When fromEditor is set, positions 1, 2 and 4 must each be chosen; each case unchooses just
    // one list.
    QTest::newRow("status left empty") << "" << 1 << "" << "丙" << "refused(com_Sta): 请选择专家状态！";
    QTest::newRow("nature left empty") << "" << 2 << "" << "丙" << "refused(com_Lin): 请选择专家性质！";
    QTest::newRow("sex left empty") << "" << 4 << "" << "丙" << "refused(com_Sex): 请选择性别！";
    // Position 3 may stay unchosen, and the add then succeeds as 000003, one above the two experts
    // of people.
    QTest::newRow("star, degree and the rest may stay empty")
        << "" << 3 << "" << "丙" << "done: 增加成功。专家“丙”的编号为 000003。";
    // With no name and an unchosen status, the name refusal comes first.
    QTest::newRow("name comes before the choices") << "" << 1 << "" << "" << "refused(name): 请输入专家姓名！";
    // A mobile number needs 11 digits starting with 1; 10 digits, or 11 digits starting with 2,
    // are refused.
    QTest::newRow("mobile of 10 digits") << "" << 21 << "1390000111" << "丙" << mobileStatus.arg("1390000111");
    QTest::newRow("mobile from 2") << "" << 21 << "23900001111" << "丙" << mobileStatus.arg("23900001111");
    // "139 0000 1111" is the same number as 甲's "139-0000-1111" once blanks and dashes are
    // removed, so together with the same name it is a duplicate.
    QTest::newRow("same name and mobile, typed otherwise")
        << "" << 21 << "139 0000 1111" << "甲"
        << "refused(name): 专家库中已有专家“甲”（编号 000001），姓名和手机号码都相同，不能重复登记同一位专家。";
    // The same mobile under another name is accepted: a duplicate needs both name and mobile to
    // match.
    QTest::newRow("same mobile, another name") << "" << 21 << "13900001111" << "甲乙"
                                               << "done: 增加成功。专家“甲乙”的编号为 000003。";
    // 1975年3月8日 is read as the same date as 乙's 1975-03-08, and the company matches, so this is a
    // duplicate.
    QTest::newRow("same name, birth date in another form and company")
        << "" << 5 << "1975年3月8日" << "乙"
        << "refused(name): 专家库中已有专家“乙”（编号 000002），姓名、出生时间和工作单位都相同，不能重复登记同一位专家。";
    // One day apart in the birth date is enough to make 乙 a different expert.
    QTest::newRow("same name and company, another birth date") << "" << 5 << "1975-03-09" << "乙"
                                                               << "done: 增加成功。专家“乙”的编号为 000003。";
    // Modifying 000002 so that it matches 甲's name and mobile is refused as a duplicate of 000001.
    QTest::newRow("modified into another expert")
        << "000002" << 21 << "13900001111" << "甲"
        << "refused(name): 专家库中已有专家“甲”（编号 000001），姓名和手机号码都相同，不能重复登记同一位专家。";
    // 000001 matching its own name and mobile is not counted as a duplicate of itself.
    QTest::newRow("modified keeping his own identity") << "000001" << 21 << "13900001111" << "甲"
                                                       << "done: 修改成功。";
    // Position 10 only takes the date forms listed in the message, or a year and month, or a year
    // alone.
    QTest::newRow("graduation date not a date")
        << "" << 10 << "九十年代" << "丙"
        << "refused(txtDis(10)): “毕业时间”填写的“九十年代”不是有效的日期。请按 1975-03-08、1975/3/8 或 1975年3月8日 "
           "的样式填写，也可以只填年月（1975-03）或年份（1975）。";
}

// What the editor's entries must hold; the company of the birth-date rows is
// the one 乙 has.
void TestExpertRules::editorEntryChecks() {
    QFETCH(QString, id);
    QFETCH(int, pos);
    QFETCH(QString, value);
    QFETCH(QString, name);
    QFETCH(QString, outcome);
    RuleRig rig(people);
    const Snapshot before = snapshot(rig);
    ExpertEntry entry = entryNamed(name);
    // fromEditor is set on every entry, so each case goes through these editor checks.
    entry.fromEditor = true;
    // Every entry carries 乙's company, so the birth-date cases turn on the date alone.
    entry.text[kCompanyPosition] = QStringLiteral("设计院");
    // A text position gets the row's value; a list position is unchosen with -1, and the value is
    // then unused.
    if (expertField(pos).input == Input::Text)
        entry.text[size_t(pos)] = value;
    else
        entry.chosen[size_t(pos)] = -1;
    // All cases act as admin, so rights never decide the outcome here.
    const rules::Outcome o = id.isEmpty() ? addExpert(*rig.store, actorOf(QStringLiteral("admin")), entry)
                                          : rules::experts::modifyExpert(*rig.store, actorOf(QStringLiteral("admin")), id, entry);
    QCOMPARE(described(o), outcome);
    if (!o.ok())
        before.verifyUnchanged();
    else if (pos == 21) // stored without the blanks and dashes typed
        for (const QStringList& row : rig.stored(expertMsg))
            if (row.value(0) == (id.isEmpty() ? QStringLiteral("000003") : id))
                QCOMPARE(field(row, "Mobile"), QStringLiteral("13900001111"));
}

void TestExpertRules::deleteExperts_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("failing");
    // When set, 000002 is removed from the file before the call while the caches still hold it.
    QTest::addColumn<bool>("vanished"); // 000002 removed behind the caches' back
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("left"); // experts in the file afterwards
    QTest::addColumn<QStringList>("linked"); // experts with links afterwards
    const QStringList all{"000001", "000002", "000003"};
    const QStringList both{"000001", "000002"};
    // 000001 has a link and 000003 has none; both are deleted with 000001's link, leaving 000002
    // with its own link.
    QTest::newRow("two with and without links") << "admin" << QStringList{"000001", "000003"} << "" << false << "done"
                                                << QStringList{"000002"} << QStringList{"000002"};
    QTest::newRow("project manager") << "pm" << QStringList{"000001"} << "" << false << kNoRight << all << both;
    QTest::newRow("nothing ticked") << "admin" << QStringList{} << "" << false << "refused: 请您至少选择一条记录！"
                                    << all << both;
    // One ticked Id is gone from the file, so nothing is deleted; the file still lacks 000002 only
    // because of the removal beforehand.
    QTest::newRow("one no longer stored: none deleted") << "admin" << QStringList{"000001", "000002"} << "" << true
                                                        << kNoRecord << QStringList{"000001", "000003"} << both;
    QTest::newRow("the register refuses the write")
        << "admin" << QStringList{"000001"} << "expert_msg" << false << kWriteFailed << all << both;
    // The link table's write fails, and the expert's row is kept as well as its links.
    QTest::newRow("the links refuse the write: the expert stays")
        << "admin" << QStringList{"000001"} << "link_pro_appraise" << false << kWriteFailed << all << both;
}

void TestExpertRules::deleteExperts() {
    QFETCH(QString, who);
    QFETCH(QStringList, ids);
    QFETCH(QString, failing);
    QFETCH(bool, vanished);
    QFETCH(QString, outcome);
    QFETCH(QStringList, left);
    QFETCH(QStringList, linked);
    RuleRig rig(fill);
    // The removal goes straight to the file through a Work, so the caches still list 000002.
    if (vanished) {
        data::Work w(*rig.store);
        w.remove(expertMsg, {{"Id", "000002"}});
        w.commit();
    }
    // Failing writes are set up only after the removal, so the removal itself always succeeds.
    rig.failWrites(failing);
    const Snapshot before = snapshot(rig);
    QCOMPARE(described(rules::experts::deleteExperts(*rig.store, actorOf(who), ids)), outcome);

    QStringList experts;
    for (const QStringList& row : rig.stored(expertMsg))
        experts << row.first();
    QCOMPARE(experts, left);
    QStringList links;
    for (const QStringList& row : rig.stored(linkProAppraise))
        links << row.at(1);
    QCOMPARE(links, linked);
    QCOMPARE(rig.stored(linkExpertSeldel).size(), 1); // the log keeps its rows
    // After a completed delete, or after finding a ticked expert gone, the caches must match the
    // file; in every other case nothing may have changed.
    if (outcome == QLatin1String("done") || vanished) {
        // The caches were reloaded: they show what the file holds.
        QCOMPARE(rig.cached(expertMsg), rig.stored(expertMsg));
        QCOMPARE(rig.cached(linkProAppraise), rig.stored(linkProAppraise));
    } else {
        before.verifyUnchanged();
    }
}

// The tests run without a GUI application, as no screen is involved.
QTEST_GUILESS_MAIN(TestExpertRules)
#include "test_expert_rules.moc"
