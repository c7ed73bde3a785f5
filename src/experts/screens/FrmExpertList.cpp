/*
 * Lists the register filtered by name and status, and leads to the details, the modify screen and
 * deletion. The filter is run through the context's index, which is rebuilt only when the
 * expertMsg snapshot changes. Each row's key is the expert Id, which View and Modify store in the
 * context before opening the next screen. The administrator check is applied at construction and
 * again in load.
 */
#include "experts/screens/FrmExpertList.h"

#include "experts/screens/ExpertLists.h"
#include "experts/rules/ExpertRules.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QGridLayout>
#include <QLabel>

namespace experts {

using namespace rules::experts;

namespace {
// The administrator's header leaves room for two operation links.
const QString kAdminHeader = QStringLiteral(
    "序号    姓名     性别    省份             从事专业               职称        状态    性质       星级            操作");
const QString kOtherHeader = QStringLiteral(
    "序号    姓名     性别    省份             从事专业               职称        状态    性质       星级       操作");
} // namespace

FrmExpertList::FrmExpertList(shell::Session& s, std::shared_ptr<ExpertsContext> context)
    : Screen(s, QStringLiteral("frmExpertList")), m_context(std::move(context)) {
    auto* filter = new QHBoxLayout();
    filter->setSpacing(8);
    auto* labName = shell::namedLabel(QStringLiteral("labName"), QStringLiteral("专家姓名："), this);
    m_name = shell::namedEdit(QStringLiteral("txtName"), this);
    m_name->setMaximumWidth(200);
    auto* labStatus = shell::namedLabel(QStringLiteral("labStatus"), QStringLiteral("专家状态："), this);
    m_status = shell::namedChoice(QStringLiteral("comlabStatus"), this);
    auto* search = shell::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("检索"), this);
    m_del = shell::namedButton(QStringLiteral("cmdDel"), QStringLiteral("删除"), this);
    filter->addWidget(labName);
    filter->addWidget(m_name);
    filter->addSpacing(12);
    filter->addWidget(labStatus);
    filter->addWidget(m_status);
    filter->addSpacing(12);
    filter->addWidget(search);
    filter->addStretch(1);
    filter->addWidget(m_del);
    body()->addLayout(filter);
    body()->addSpacing(8);

    // Non-administrators get no second operation and no check boxes.
    const bool admin = administrator();
    lists::ListConfig config;
    config.columns = 9;
    config.op1 = QStringLiteral("[查看]");
    config.op2 = admin ? QStringLiteral("[修改]") : QString();
    config.checks = admin;
    config.header = admin ? kAdminHeader : kOtherHeader;
    config.stretch = {1, 2, 1, 2, 3, 3, 1, 1, 2};
    m_list = new lists::PagedList(config, this);
    m_list->setRedRules({{7, QStringLiteral("停用")}, {8, QStringLiteral("临时")}});
    body()->addWidget(m_list, 1);

    // Searches run inside guard; deletion is not wrapped.
    connect(search, &QPushButton::clicked, this, [this] { guard([this] { Search(); }); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { guard([this] { Search(); }); });
    connect(m_del, &QPushButton::clicked, this, [this] { Delete(); });
    connect(m_list, &lists::PagedList::operation1, this, &FrmExpertList::View);
    connect(m_list, &lists::PagedList::operation2, this, &FrmExpertList::Modify);
}

bool FrmExpertList::administrator() const { return mayChangeExperts(session.actor()); }

void FrmExpertList::load() {
    setTitle(QStringLiteral("专家列表"));
    m_status->addItems({allItem(), QStringLiteral("启用"), QStringLiteral("停用")});
    // Only administrators tick, modify and delete.
    const bool admin = administrator();
    m_del->setVisible(admin);
    m_list->setOperations(QStringLiteral("[查看]"), admin ? QStringLiteral("[修改]") : QString());
    m_list->setChecksEnabled(admin);
}

void FrmExpertList::othersChanged() {
    guard([this] { Search(); });
}

void FrmExpertList::activate() {
    m_name->clear();
    // Each visit resets the filter to the first status item and an empty name, then lists
    // everything.
    m_status->setCurrentIndex(0);
    runFilter(QString(), allItem());
}

void FrmExpertList::runFilter(const QString& name, const QString& status) {
    // Rebuilds the index only if it no longer covers the current expertMsg table.
    const ExpertIndex& index = m_context->indexOf(store().expertMsg);
    m_list->RenderList(expertWorkingList(store(), index.experts(), filterExperts(index, name, status)));
}

void FrmExpertList::Search() { runFilter(m_name->text().trimmed(), m_status->currentText()); }

void FrmExpertList::View(qsizetype row) {
    m_context->fromList = m_list->list().key(row);
    if (session.host)
        session.host->open(QStringLiteral("frmExpertListDis"), shell::NavState::ExpertListView);
}

void FrmExpertList::Modify(qsizetype row) {
    // Modify is checked again here, in addition to hiding the operation.
    if (!administrator())
        return;
    m_context->toModify = m_list->list().key(row);
    if (session.host)
        session.host->open(QStringLiteral("frmExpertListUpd"), shell::NavState::ExpertListModify);
}

void FrmExpertList::Delete() {
    QStringList ids;
    for (qsizetype row : m_list->checkedRows())
        ids << m_list->list().key(row);
    // A refusal is shown and stops the deletion before any question is asked.
    if (!show(checkDeletion(session.actor(), ids)))
        return;
    // Names the first expert chosen and how many there are; No is the default.
    const QString first = QStringLiteral("专家“%1”（%2）")
                              .arg(store().expertMsg.lookup(QStringLiteral("Id"), ids.first(), QStringLiteral("Name")).trimmed(),
                                   ids.first());
    // With three Ids ticked, the question names the first expert with his Id and gives the count
    // 3.
    const QString question = ids.size() == 1
                                 ? QStringLiteral("您确定删除%1吗？").arg(first)
                                 : QStringLiteral("您确定删除%1等 %2 位专家吗？").arg(first).arg(ids.size());
    if (!prompter().ask(question, shell::Prompter::Default::No))
        return;
    const rules::Outcome outcome = deleteExperts(store(), session.actor(), ids);
    show(outcome);
    // The list shows what the file now holds.
    if (!outcome.failed())
        Search();
}

} // namespace experts
