// The advanced search: its empty start, each criterion alone and together,
// the star rule, the area/province cascade and the category list.
#include "ExpertsFixture.h"

using namespace fixture;

// Qt Test runs init before and cleanup after every test function. Each case therefore starts from
// a fresh application with the same seven experts and the search screen open.
class TestSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startsEmptyThenFindsEveryone();
    void eachCriterion_data();
    void eachCriterion();
    void starRule_data();
    void starRule();
    void criteriaCombine();
    void areaProvinceCascade();
    void categoryAddedAfterLoad();
    void detailsReturnToAnEmptySearch();

private:
    // Owns the application of the current case; cleanup resets it.
    std::unique_ptr<TestApp> app;
    // The search screen of the current case. It belongs to app and is only meaningful between init
    // and cleanup.
    shell::Screen* s = nullptr;
};

namespace {
// One sample expert: its name as UTF-8 and the fields it sets in place of the builder's defaults.
struct Expert {
    const char* name;
    sample::Fields fields;
};
// Each expert differs from 张伟 (all first items) in a few fields.
const QList<Expert>& searchFixture() {
    // 张强's star text is a single blank, which counts only at the lowest star level. 李娜, 赵磊 and 孙丽
    // are disabled, and 张敏 is the only temporary one.
    static const QList<Expert> list{
        {"张伟", {}},
        {"李娜",
         {{"Status", "停用"},
          {"star_number", "★★★★☆"},
          {"Sex", "女"},
          {"degree_type_id", "02"},
          {"area_id", "02"},
          {"province_id", "07"},
          {"type_Id", "0002"},
          {"resource_type_Id", "0002"},
          {"resource_industry_Id", "0002"},
          {"zhicheng_id", "02"}}},
        {"张敏",
         {{"Is_temp", "临时"},
          {"star_number", "★★★☆☆"},
          {"Sex", "女"},
          {"degree_type_id", "03"},
          {"area_id", "03"},
          {"province_id", "14"},
          {"type_Id", "0003"},
          {"resource_type_Id", "0003"},
          {"resource_industry_Id", "0003"},
          {"zhicheng_id", "03"}}},
        {"王强", {{"star_number", "★★☆☆☆"}, {"area_id", "03"}, {"province_id", "13"}}},
        {"赵磊", {{"star_number", "★☆☆☆☆"}, {"Status", "停用"}}},
        {"张强", {{"star_number", " "}}},
        {"孙丽", {{"star_number", "★★★★★"}, {"Status", "停用"}, {"Sex", "女"}}},
    };
    return list;
}

// Turns UTF-8 literals into a QStringList in the given order, which is the order column 1 is
// compared in.
QStringList names(std::initializer_list<const char*> n) {
    QStringList out;
    for (const char* s : n)
        out << QString::fromUtf8(s);
    return out;
}
} // namespace

// Adds the experts in fixture order, which is also the order results are expected in, then opens
// the search screen as a leader.
void TestSearch::init() {
    app = std::make_unique<TestApp>();
    auto b = app->builder();
    TestApp::addStandardUsers(*b);
    for (const Expert& e : searchFixture())
        b->addExpert(QString::fromUtf8(e.name), e.fields);
    start(*app, *b, kLeader);
    s = app->host().open(QStringLiteral("frmSearchExpert"), shell::NavState::SearchExpert);
}

void TestSearch::cleanup() { app.reset(); }

// The screen opens with no results and default criteria, and one search with those defaults finds
// all seven.
void TestSearch::startsEmptyThenFindsEveryone() {
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("专家高级检索"));
    QCOMPARE(labelText(s, "labPath"), QStringLiteral("专家高级检索"));
    QCOMPARE(labelText(s, "labDis(16)"), QStringLiteral("专家类别："));
    QCOMPARE(pagedList(s)->list().count(), 0);
    QCOMPARE(labelText(s, "labPage"), QStringLiteral("0/0"));
    QCOMPARE(combo(s, "com_Star")->currentText(), QStringLiteral("一星及以上"));
    QCOMPARE(combo(s, "com_Degree")->currentText(), QStringLiteral("全部"));
    QCOMPARE(combo(s, "com_EType")->currentText(), QStringLiteral("所有类别"));
    clickNamed(s, "cmdSearch");
    QCOMPARE(column(s, 1), names({"张伟", "李娜", "张敏", "王强", "赵磊", "张强", "孙丽"}));
    QCOMPARE(labelText(s, "labOP_1(0)"), QStringLiteral("[查看]"));
    QCOMPARE(textColorOf(s, "lab7(1)"), QColor(255, 0, 0)); // 停用
    QCOMPARE(textColorOf(s, "lab8(2)"), QColor(255, 0, 0)); // 临时
    // 张敏's province 14 is shown as 吉林.
    QCOMPARE(labelText(s, "lab4(2)"), QStringLiteral("吉林"));
}

// Every row changes one criterion from the defaults. Item 0 of a combo sets no restriction, as the
// last row shows.
void TestSearch::eachCriterion_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index"); // item to choose; the name criterion types `text`
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // The typed name is trimmed and matched anywhere, giving the three names containing 张.
    QTest::newRow("0 name part") << "txtDis(0)" << -1 << " 张 " << names({"张伟", "张敏", "张强"});
    QTest::newRow("1 status 停用") << "com_Sta" << 2 << "" << names({"李娜", "赵磊", "孙丽"});
    QTest::newRow("2 nature 临时") << "com_Lin" << 2 << "" << names({"张敏"});
    // 张伟 carries only the default fields, yet counts as five stars together with 孙丽.
    QTest::newRow("3 star five") << "com_Star" << 4 << "" << names({"张伟", "孙丽"});
    QTest::newRow("4 sex 女") << "com_Sex" << 2 << "" << names({"李娜", "张敏", "孙丽"});
    QTest::newRow("5 degree 02") << "com_Degree" << 2 << "" << names({"李娜"});
    // Area item 3 is area 03, which 张敏 and 王强 share.
    QTest::newRow("6 area 03") << "com_Area" << 3 << "" << names({"张敏", "王强"});
    QTest::newRow("8 category 0002") << "com_EType" << 2 << "" << names({"李娜"});
    QTest::newRow("9 evaluation category 0003") << "com_PType" << 3 << "" << names({"张敏"});
    QTest::newRow("10 specialty 0002") << "com_Industry" << 2 << "" << names({"李娜"});
    QTest::newRow("11 title 03") << "com_Zhicheng" << 3 << "" << names({"张敏"});
    QTest::newRow("first items set nothing")
        << "com_Sta" << 0 << "" << names({"张伟", "李娜", "张敏", "王强", "赵磊", "张强", "孙丽"});
}

// A negative index types into a line edit, any other index selects a combo item, and then one
// search runs.
void TestSearch::eachCriterion() {
    QFETCH(QString, control);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    if (index < 0)
        enter(s, control, text);
    else
        combo(s, control)->setCurrentIndex(index);
    clickNamed(s, "cmdSearch");
    QCOMPARE(column(s, 1), found);
}

// Each level admits that many stars or more. At two stars 赵磊 (one star) and 张强 (the blank) drop
// out. Three stars drops 王强 with two, four drops 张敏 with three, and five drops 李娜 with four.
void TestSearch::starRule_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("一星及以上, blank included") << 0 << names({"张伟", "李娜", "张敏", "王强", "赵磊", "张强", "孙丽"});
    QTest::newRow("两星及以上") << 1 << names({"张伟", "李娜", "张敏", "王强", "孙丽"});
    QTest::newRow("三星及以上") << 2 << names({"张伟", "李娜", "张敏", "孙丽"});
    QTest::newRow("四星及以上") << 3 << names({"张伟", "李娜", "孙丽"});
    QTest::newRow("五星") << 4 << names({"张伟", "孙丽"});
}

void TestSearch::starRule() {
    QFETCH(int, level);
    QFETCH(QStringList, found);
    combo(s, "com_Star")->setCurrentIndex(level);
    clickNamed(s, "cmdSearch");
    QCOMPARE(column(s, 1), found);
}

// Criteria add up. 张 gives 张伟, 张敏 and 张强, all enabled. Three stars or more drops 张强's blank, and
// then 女 leaves only 张敏.
void TestSearch::criteriaCombine() {
    enter(s, "txtDis(0)", QStringLiteral("张"));
    combo(s, "com_Sta")->setCurrentIndex(1); // 启用
    combo(s, "com_Star")->setCurrentIndex(2); // 三星及以上
    clickNamed(s, "cmdSearch");
    QCOMPARE(column(s, 1), names({"张伟", "张敏"}));
    combo(s, "com_Sex")->setCurrentIndex(2);
    clickNamed(s, "cmdSearch");
    QCOMPARE(column(s, 1), names({"张敏"}));
    // Clear resets every criterion but leaves the result until the next search.
    clickNamed(s, "cmd_Clear");
    QCOMPARE(child<QLineEdit>(s, "txtDis(0)")->text(), QString());
    QCOMPARE(combo(s, "com_Sex")->currentIndex(), 0);
    QCOMPARE(combo(s, "com_Star")->currentIndex(), 0);
    QCOMPARE(column(s, 1), names({"张敏"}));
    clickNamed(s, "cmdSearch");
    // With the criteria cleared, the next search finds all seven again.
    QCOMPARE(pagedList(s)->list().count(), 7);
}

// Picking an area refills the province combo with the leading entry plus that area's provinces.
// The search uses the province when one is chosen, and only the area otherwise.
void TestSearch::areaProvinceCascade() {
    QComboBox* area = combo(s, "com_Area");
    QComboBox* province = combo(s, "com_Province");
    // Before any area is picked, only the leading entry is offered.
    QCOMPARE(province->count(), 1);
    QCOMPARE(province->itemText(0), QStringLiteral("全部"));
    area->setCurrentIndex(3); // 东北: the leading entry, then rows 13 to 15
    QCOMPARE(province->count(), 4);
    QCOMPARE(province->itemText(0), QStringLiteral("全部"));
    QCOMPARE(province->itemText(1), QStringLiteral("辽宁"));
    // Refilling the combo selects the leading entry.
    QCOMPARE(province->currentIndex(), 0);
    province->setCurrentIndex(2); // 吉林, code 14
    clickNamed(s, "cmdSearch");
    // 张敏 is in province 14. 王强, also in area 03, is in 13 and drops out.
    QCOMPARE(column(s, 1), names({"张敏"}));
    province->setCurrentIndex(0); // the leading entry sets no province criterion
    clickNamed(s, "cmdSearch");
    QCOMPARE(column(s, 1), names({"张敏", "王强"}));
    area->setCurrentIndex(0);
    // Returning to the leading area cuts the province list back to its leading entry.
    QCOMPARE(province->count(), 1);
    clickNamed(s, "cmdSearch");
    QCOMPARE(pagedList(s)->list().count(), 7);
}

void TestSearch::categoryAddedAfterLoad() {
    // The leading entry and three categories are there before anything is added.
    QCOMPARE(combo(s, "com_EType")->count(), 4);
    {
        data::Work w(app->store());
        w.insert(data::tables::expertType, {"0004", "造价专家", " "});
        // The expert row is positional. The 0004 among its values ties 周杰 to the new category, as
        // the later search for it shows.
        w.insert(data::tables::expertMsg,
                 {"000008", "周杰", "启用", "正式", "★★★★★", "男", " ", "01",   "01",   "01",
                  " ",      " ",    " ",    " ",    " ",     "01", " ", "0004", "0001", "0001"});
        w.commit();
    }
    // Clear reloads the category combo: the new entry appears at the end while the leading entry
    // stays selected.
    clickNamed(s, "cmd_Clear");
    QComboBox* category = combo(s, "com_EType");
    QCOMPARE(category->count(), 5);
    QCOMPARE(category->itemText(4), QStringLiteral("造价专家"));
    QCOMPARE(category->currentText(), QStringLiteral("所有类别"));
    category->setCurrentIndex(4);
    clickNamed(s, "cmdSearch");
    QCOMPARE(column(s, 1), names({"周杰"}));
    // The next visit offers it too.
    app->host().open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
    app->host().open(QStringLiteral("frmSearchExpert"), shell::NavState::SearchExpert);
    QCOMPARE(combo(s, "com_EType")->count(), 5);
}

void TestSearch::detailsReturnToAnEmptySearch() {
    // Sex 女 finds 李娜, 张敏 and 孙丽, so row 1 is 张敏.
    combo(s, "com_Sex")->setCurrentIndex(2);
    clickNamed(s, "cmdSearch");
    clickNamed(s, "labOP_1(1)");
    auto* details = app->host().current();
    QCOMPARE(details->objectName(), QStringLiteral("frmExpertListDis"));
    // While the details are shown the state is SearchExpertView, and going back restores
    // SearchExpert.
    QCOMPARE(app->session().navState, shell::NavState::SearchExpertView);
    QCOMPARE(labelText(details, "labPath"), QStringLiteral("专家高级检索 -> 查看"));
    QCOMPARE(child<QLineEdit>(details, "txtDis(0)")->text(), QStringLiteral("张敏"));
    clickNamed(details, "cmd_Back");
    QCOMPARE(app->host().current(), s);
    QCOMPARE(app->session().navState, shell::NavState::SearchExpert);
    // Coming back leaves the search empty with its criteria reset, rather than showing the earlier
    // result.
    QCOMPARE(pagedList(s)->list().count(), 0);
    QCOMPARE(combo(s, "com_Sex")->currentIndex(), 0);
}

// Runs every TestSearch case; QTest::qExec returns zero only when all pass.
int runSearchTests(int argc, char** argv) {
    TestSearch t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_search.moc"
