#include "shell/Navigation.h"

namespace shell {

const std::vector<NavEntry>& navEntries() {
    static const std::vector<NavEntry> entries{
        {0, QStringLiteral("系统配置"), -1, {}, {}, 0, {}},
        {1,
         QStringLiteral("用户权限设置"),
         0,
         {0},
         QStringLiteral("frmLimits"),
         1,
         QStringLiteral("对用户（本公司人员）进行用户权限的设定。\n可分为：管理员、项目经理、公司领导，这三种权限。")},
        {18,
         QStringLiteral("数据的导入与导出"),
         0,
         {0},
         QStringLiteral("frmDataInOut"),
         26,
         QStringLiteral("对当前数据库中的数据进行导入（添加）与导出（备份）的操作。")},
        {2, QStringLiteral("基础信息维护"), -1, {}, {}, 0, {}},
        {3,
         QStringLiteral("部门设置"),
         2,
         {0},
         QStringLiteral("frmSetPart"),
         2,
         QStringLiteral("对本公司的各个部门进行管理")},
        {4,
         QStringLiteral("员工设置"),
         2,
         {0},
         QStringLiteral("frmSetMan"),
         3,
         QStringLiteral("对本公司每个部门中的人员进行管理")},
        {5,
         QStringLiteral("专家类别设置"),
         2,
         {0},
         QStringLiteral("frmSetExpertType"),
         4,
         QStringLiteral("对专家的总体分类进行管理")},
        {6, QStringLiteral("专家管理"), -1, {}, {}, 0, {}},
        {7,
         QStringLiteral("专家列表"),
         6,
         {},
         QStringLiteral("frmExpertList"),
         5,
         QStringLiteral("显示出本专家库系统内的所有专家的列表")},
        {8,
         QStringLiteral("新建专家"),
         6,
         {0, 1},
         QStringLiteral("frmNewExpert"),
         8,
         QStringLiteral("在专家库中新建一个专家并记录其所有信息")},
        {9,
         QStringLiteral("专家高级检索"),
         6,
         {},
         QStringLiteral("frmSearchExpert"),
         9,
         QStringLiteral("帮助用户快速地检索到所感兴趣的专家信息")},
        {10, QStringLiteral("项目管理"), -1, {}, {}, 0, {}},
        {11,
         QStringLiteral("项目列表"),
         10,
         {},
         QStringLiteral("frmProList"),
         11,
         QStringLiteral("显示出本专家库系统内的所有项目的列表")},
        {12,
         QStringLiteral("抽取专家"),
         10,
         {1},
         QStringLiteral("frmNewPro"),
         13,
         QStringLiteral("在专家库中新建一个项目并记录其所有信息")},
        {13,
         QStringLiteral("项目检索"),
         10,
         {},
         QStringLiteral("frmSearchPro"),
         16,
         QStringLiteral("帮助用户快速地检索到所感兴趣的项目信息")},
        {14, QStringLiteral("评价专家"), -1, {}, {}, 0, {}},
        {15,
         QStringLiteral("我的项目"),
         14,
         {1},
         QStringLiteral("frmMyPro"),
         18,
         QStringLiteral("显示登录的项目经理自己所管理的所有的项目信息")},
        {16, QStringLiteral("专家日志"), -1, {}, {}, 0, {}},
        {17,
         QStringLiteral("专家详细日志"),
         16,
         {},
         QStringLiteral("frmExpertDiary"),
         20,
         QStringLiteral("有关专家被抽取或被删除的所有详细信息")},
    };
    return entries;
}

const NavEntry* navEntry(int index) {
    for (const NavEntry& e : navEntries())
        if (e.index == index)
            return &e;
    return nullptr;
}

bool roleMayOpen(const NavEntry& entry, int role) { return entry.roles.isEmpty() || entry.roles.contains(role); }

QStringList navSegments(int state) {
    static const std::vector<QStringList> paths{
        {QStringLiteral("用户权限设置")},
        {QStringLiteral("部门设置")},
        {QStringLiteral("员工设置")},
        {QStringLiteral("专家类别设置")},
        {QStringLiteral("专家列表")},
        {QStringLiteral("专家列表"), QStringLiteral("修改")},
        {QStringLiteral("专家列表"), QStringLiteral("查看")},
        {QStringLiteral("新建专家")},
        {QStringLiteral("专家高级检索")},
        {QStringLiteral("专家高级检索"), QStringLiteral("查看")},
        {QStringLiteral("项目列表")},
        {QStringLiteral("项目列表"), QStringLiteral("查看")},
        {QStringLiteral("抽取专家")},
        {QStringLiteral("抽取专家"), QStringLiteral("新建临时专家")},
        {QStringLiteral("抽取专家"), QStringLiteral("抽取专家详细")},
        {QStringLiteral("项目检索")},
        {QStringLiteral("项目检索"), QStringLiteral("查看")},
        {QStringLiteral("我的项目")},
        {QStringLiteral("我的项目"), QStringLiteral("归档")},
        {QStringLiteral("专家详细日志")},
        {QStringLiteral("专家列表"), QStringLiteral("查看"), QStringLiteral("参与项目")},
        {QStringLiteral("专家高级检索"), QStringLiteral("查看"), QStringLiteral("参与项目")},
        {QStringLiteral("项目列表"), QStringLiteral("修改")},
        {QStringLiteral("项目列表"), QStringLiteral("修改"), QStringLiteral("新建临时专家")},
        {QStringLiteral("项目列表"), QStringLiteral("修改"), QStringLiteral("抽取专家详细")},
        {QStringLiteral("数据的导入与导出")},
    };
    if (state < 1 || state > int(paths.size()))
        return {};
    return paths[size_t(state - 1)];
}

QString navPath(int state) { return navSegments(state).join(QStringLiteral(" -> ")); }

} // namespace shell
