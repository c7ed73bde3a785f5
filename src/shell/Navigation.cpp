/*
 * Holds two fixed tables, each built once on first use. The first lists the navigation panel's
 * entries, with each heading followed by its items. The second lists the navigation states with
 * their numbers and breadcrumb paths. Lookups scan a table from the start and return a neutral
 * value on a miss: null, 0, Keep or an empty list. The tables are static, so returned references
 * and pointers stay valid for the rest of the program.
 */
#include "shell/Navigation.h"

namespace shell {

// Index numbers do not follow display order: entry 18 is shown under heading 0 right after entry
// 1, and 19 and 20 come last. Every heading has heading -1, no roles, no screen and Keep. An
// item's heading field holds its heading's index, not its position.
const std::vector<NavEntry>& navEntries() {
    // clang-format off
    static const std::vector<NavEntry> entries{
        {0, QStringLiteral("系统配置"), -1, {}, {}, NavState::Keep, {}},
        {1, QStringLiteral("用户权限设置"), 0, {0}, QStringLiteral("frmLimits"), NavState::Limits,
         QStringLiteral("对用户（本公司人员）进行用户权限的设定。\n可分为：管理员、项目经理、公司领导，这三种权限。")},
        {18, QStringLiteral("数据的导入与导出"), 0, {0}, QStringLiteral("frmDataInOut"), NavState::DataInOut,
         QStringLiteral("对当前数据库中的数据进行导入（添加）与导出（备份）的操作。")},
        {2, QStringLiteral("基础信息维护"), -1, {}, {}, NavState::Keep, {}},
        {3, QStringLiteral("部门设置"), 2, {0}, QStringLiteral("frmSetPart"), NavState::SetPart, QStringLiteral("对本公司的各个部门进行管理")},
        {4, QStringLiteral("员工设置"), 2, {0}, QStringLiteral("frmSetMan"), NavState::SetMan, QStringLiteral("对本公司每个部门中的人员进行管理")},
        {5, QStringLiteral("专家类别设置"), 2, {0}, QStringLiteral("frmSetExpertType"), NavState::SetExpertType, QStringLiteral("对专家的总体分类进行管理")},
        {6, QStringLiteral("专家管理"), -1, {}, {}, NavState::Keep, {}},
        {7, QStringLiteral("专家列表"), 6, {}, QStringLiteral("frmExpertList"), NavState::ExpertList, QStringLiteral("显示出本专家库系统内的所有专家的列表")},
        {8, QStringLiteral("新建专家"), 6, {0, 1}, QStringLiteral("frmNewExpert"), NavState::NewExpert, QStringLiteral("在专家库中新建一个专家并记录其所有信息")},
        {9, QStringLiteral("专家高级检索"), 6, {}, QStringLiteral("frmSearchExpert"), NavState::SearchExpert, QStringLiteral("帮助用户快速地检索到所感兴趣的专家信息")},
        {10, QStringLiteral("项目管理"), -1, {}, {}, NavState::Keep, {}},
        {11, QStringLiteral("项目列表"), 10, {}, QStringLiteral("frmProList"), NavState::ProList, QStringLiteral("显示出本专家库系统内的所有项目的列表")},
        {12, QStringLiteral("抽取专家"), 10, {1}, QStringLiteral("frmNewPro"), NavState::NewPro, QStringLiteral("在专家库中新建一个项目并记录其所有信息")},
        {13, QStringLiteral("项目检索"), 10, {}, QStringLiteral("frmSearchPro"), NavState::SearchPro, QStringLiteral("帮助用户快速地检索到所感兴趣的项目信息")},
        {14, QStringLiteral("评价专家"), -1, {}, {}, NavState::Keep, {}},
        {15, QStringLiteral("我的项目"), 14, {1}, QStringLiteral("frmMyPro"), NavState::MyPro, QStringLiteral("显示登录的项目经理自己所管理的所有的项目信息")},
        {16, QStringLiteral("专家日志"), -1, {}, {}, NavState::Keep, {}},
        {17, QStringLiteral("专家详细日志"), 16, {}, QStringLiteral("frmExpertDiary"), NavState::ExpertDiary, QStringLiteral("有关专家被抽取或被删除的所有详细信息")},
        {19, QStringLiteral("统计分析"), -1, {}, {}, NavState::Keep, {}},
        {20, QStringLiteral("统计分析"), 19, {0, 2}, QStringLiteral("frmStatistics"), NavState::Statistics,
         QStringLiteral("按月、按专家、按操作员统计项目与抽取的情况，并检验随机抽取的结果是否公平")},
    };
    // clang-format on
    return entries;
}

// Searches by the index field, not by position. For example, navEntry(18) finds the import and
// export item, while navEntry(21) matches nothing.
const NavEntry* navEntry(int index) {
    for (const NavEntry& e : navEntries())
        if (e.index == index)
            return &e;
    // Null for an index not in the table, so callers must check the result before using it.
    return nullptr;
}

// An empty role list opens the entry to every role. Entry 8 with roles {0, 1} admits role 1 but
// not role 2, while entry 7 with no roles admits any role.
bool roleMayOpen(const NavEntry& entry, int role) { return entry.roles.isEmpty() || entry.roles.contains(role); }

// The navigation states by number, with the path each shows.
const std::vector<NavStateInfo>& navStates() {
    // clang-format off
    static const std::vector<NavStateInfo> table{
        {NavState::Limits, 1, {QStringLiteral("用户权限设置")}},
        {NavState::SetPart, 2, {QStringLiteral("部门设置")}},
        {NavState::SetMan, 3, {QStringLiteral("员工设置")}},
        {NavState::SetExpertType, 4, {QStringLiteral("专家类别设置")}},
        {NavState::ExpertList, 5, {QStringLiteral("专家列表")}},
        {NavState::ExpertListModify, 6, {QStringLiteral("专家列表"), QStringLiteral("修改")}},
        {NavState::ExpertListView, 7, {QStringLiteral("专家列表"), QStringLiteral("查看")}},
        {NavState::NewExpert, 8, {QStringLiteral("新建专家")}},
        {NavState::SearchExpert, 9, {QStringLiteral("专家高级检索")}},
        {NavState::SearchExpertView, 10, {QStringLiteral("专家高级检索"), QStringLiteral("查看")}},
        {NavState::ProList, 11, {QStringLiteral("项目列表")}},
        {NavState::ProListView, 12, {QStringLiteral("项目列表"), QStringLiteral("查看")}},
        {NavState::NewPro, 13, {QStringLiteral("抽取专家")}},
        {NavState::NewProTemporaryExpert, 14, {QStringLiteral("抽取专家"), QStringLiteral("新建临时专家")}},
        {NavState::NewProDraw, 15, {QStringLiteral("抽取专家"), QStringLiteral("抽取专家详细")}},
        {NavState::SearchPro, 16, {QStringLiteral("项目检索")}},
        {NavState::SearchProView, 17, {QStringLiteral("项目检索"), QStringLiteral("查看")}},
        {NavState::MyPro, 18, {QStringLiteral("我的项目")}},
        {NavState::MyProArchive, 19, {QStringLiteral("我的项目"), QStringLiteral("归档")}},
        {NavState::ExpertDiary, 20, {QStringLiteral("专家详细日志")}},
        {NavState::ExpertListViewProjects, 21, {QStringLiteral("专家列表"), QStringLiteral("查看"), QStringLiteral("参与项目")}},
        {NavState::SearchExpertViewProjects, 22, {QStringLiteral("专家高级检索"), QStringLiteral("查看"), QStringLiteral("参与项目")}},
        {NavState::ProListModify, 23, {QStringLiteral("项目列表"), QStringLiteral("修改")}},
        {NavState::ProListModifyTemporaryExpert, 24, {QStringLiteral("项目列表"), QStringLiteral("修改"), QStringLiteral("新建临时专家")}},
        {NavState::ProListModifyDraw, 25, {QStringLiteral("项目列表"), QStringLiteral("修改"), QStringLiteral("抽取专家详细")}},
        {NavState::DataInOut, 26, {QStringLiteral("数据的导入与导出")}},
        {NavState::Statistics, 27, {QStringLiteral("统计分析")}},
    };
    // clang-format on
    return table;
}

// The numbers run 1 to 27 in the enum's order. Keep is not in the table, so it gets 0. For
// example, DataInOut gives 26.
int navNumber(NavState state) {
    for (const NavStateInfo& i : navStates())
        if (i.state == state)
            return i.number;
    return 0;
}

// The inverse of navNumber: navStateOf(26) is DataInOut, while 0, 28 or any other number not in
// the table gives Keep.
NavState navStateOf(int number) {
    for (const NavStateInfo& i : navStates())
        if (i.number == number)
            return i.state;
    return NavState::Keep;
}

// Returns the breadcrumb segments of the state's row. Keep has no row, so it gets an empty list.
QStringList navSegments(NavState state) {
    for (const NavStateInfo& i : navStates())
        if (i.state == state)
            return i.path;
    return {};
}

// Joins the segments with " -> ". ProListModifyDraw gives three segments, a single-segment state
// gives just its name, and Keep gives an empty string.
QString navPath(NavState state) { return navSegments(state).join(QStringLiteral(" -> ")); }

} // namespace shell
