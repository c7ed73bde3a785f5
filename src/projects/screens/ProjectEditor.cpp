/*
 * Provides the common screen for entering a project and drawing its experts, in a new-project kind
 * and a modification kind. The project boxes and the bidders box feed target(), which every draw,
 * alternate fill, removal and report uses. The drawn list lives in the session (drawnNew or
 * drawnUpd by kind), so it survives visits to the drawing and temporary-expert screens. Subclasses
 * supply projectId, save and what happens on activation; an empty projectId makes target carry the
 * new-project draft instead. Reports need a name, at least one drawn expert and the template file.
 */
#include "projects/screens/ProjectEditor.h"

#include "data/ValueHelpers.h"
#include "lists/ElidedLabel.h"
#include "draws/rules/DrawRecordReport.h"
#include "draws/screens/FrmDrawRecords.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QFile>
#include <QHBoxLayout>

namespace projects {

namespace {
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
} // namespace

ProjectEditor::ProjectEditor(shell::Session& s, const QString& name, Kind kind, QWidget* parent)
    : Screen(s, name, parent), m_kind(kind) {
    auto* grid = shell::fieldGrid(2);
    m_fields = ProjectFields::build(this, grid, true);
    // The bidding companies: experts of these companies and of the client
    // stand aside in every draw for the project.
    m_txtBidders = new QPlainTextEdit(this);
    m_txtBidders->setObjectName(QStringLiteral("txtBidders"));
    m_txtBidders->setPlaceholderText(QStringLiteral("每行一个单位；这些单位和业主单位的专家在抽取时回避"));
    m_txtBidders->setTabChangesFocus(true);
    // The box is three text lines tall plus 12 pixels of margin; Tab moves to the next box instead
    // of typing a tab.
    m_txtBidders->setFixedHeight(m_txtBidders->fontMetrics().lineSpacing() * 3 + 12);
    // The bidders row goes below every field row built above and spans the three columns right of
    // its caption.
    const int bidderRow = grid->rowCount();
    grid->addWidget(shell::namedLabel(QStringLiteral("labBidders"), QStringLiteral("投标单位："), this), bidderRow, 0,
                    Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_txtBidders, bidderRow, 1, 1, 3);
    body()->addLayout(grid);
    body()->addSpacing(10);

    lists::ListConfig cfg;
    cfg.columns = 9;
    cfg.op1 = QStringLiteral("[删除]");
    cfg.header = QStringLiteral(
        "序号    姓名     性别    省份     专家类别               从事专业              性质      电话号码      手机号码     操作");
    cfg.stretch = {1, 2, 1, 2, 3, 3, 1, 3, 3};
    m_list = new lists::PagedList(cfg, this);
    m_list->setRedRules({{7, QStringLiteral("临时")}});
    body()->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_cmdSelExpert = shell::namedButton(QStringLiteral("cmdSelExpert"), QStringLiteral("抽取专家"), this);
    m_cmdNewLinExp = shell::namedButton(QStringLiteral("cmdNewLinExp"), QStringLiteral("新建临时专家"), this);
    m_cmdClear = shell::namedButton(QStringLiteral("cmdClear"), QStringLiteral("清空"), this);
    // "保存" exists only for a new project and "返回" only for a modification; the loop below skips
    // whichever pointer stays null.
    if (kind == Kind::NewProject)
        m_cmdLinSave = shell::namedButton(QStringLiteral("cmdLinSave"), QStringLiteral("保存"), this);
    m_cmdSave = shell::namedButton(QStringLiteral("cmdSave"), QStringLiteral("完成"), this);
    m_cmdPreview = shell::namedButton(QStringLiteral("cmdPreview"), QStringLiteral("打印预览"), this);
    m_cmdExcel = shell::namedButton(QStringLiteral("cmdExcel"), QStringLiteral("导出Excel"), this);
    if (kind == Kind::Modification)
        m_cmdBack = shell::namedButton(QStringLiteral("cmdBack"), QStringLiteral("返回"), this);
    m_cmdFillAlternate = shell::namedButton(QStringLiteral("cmdFillAlternate"), QStringLiteral("备选递补"), this);
    m_cmdDrawRecords = shell::namedButton(QStringLiteral("cmdDrawRecords"), QStringLiteral("抽取记录"), this);
    // A long name is cut with "…" (whole in the tooltip): the row of buttons
    // never widens the window.
    m_labAlternates = new lists::ElidedLabel(this);
    m_labAlternates->setObjectName(QStringLiteral("labAlternates"));
    m_labAlternates->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(m_cmdSelExpert);
    buttons->addWidget(m_cmdNewLinExp);
    buttons->addWidget(m_cmdFillAlternate);
    buttons->addWidget(m_labAlternates, 1);
    buttons->addWidget(m_cmdDrawRecords);
    for (QPushButton* b : {m_cmdClear, m_cmdLinSave, m_cmdSave, m_cmdPreview, m_cmdExcel, m_cmdBack})
        if (b)
            buttons->addWidget(b);
    body()->addLayout(buttons);

    // The row comes from the list's "[删除]" operation.
    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype row) { removeDrawn(row); });
    connect(m_cmdSelExpert, &QPushButton::clicked, this, [this] { openDrawing(); });
    connect(m_cmdNewLinExp, &QPushButton::clicked, this, [this] { openTemporaryExpert(); });
    connect(m_cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cmdPreview, &QPushButton::clicked, this, [this] { preview(); });
    connect(m_cmdExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    connect(m_cmdFillAlternate, &QPushButton::clicked, this, [this] { fillFromAlternate(); });
    connect(m_cmdDrawRecords, &QPushButton::clicked, this, [this] { openDrawRecords(); });
}

rules::draws::DrawTarget ProjectEditor::target() const {
    rules::draws::DrawTarget t;
    // projectId is virtual and empty for a new project, so until the project is stored the draw
    // belongs to the session's draft.
    t.projectId = projectId();
    if (t.projectId.isEmpty())
        t.draft = session.targetNew.draft;
    // Client and bidders are read from the boxes on every call, so edits take effect in the next
    // draw without saving.
    t.client = m_fields.text(2);
    t.bidders = bidders();
    return t;
}

void ProjectEditor::setBidders(const QStringList& list) { m_txtBidders->setPlainText(list.join(QLatin1Char('\n'))); }

QStringList ProjectEditor::bidders() const { return rules::projects::biddersOf(m_txtBidders->toPlainText()); }

void ProjectEditor::showAlternates() {
    const auto next = rules::draws::nextAlternate(store(), target(), drawn());
    // The fill button is enabled only while an alternate exists. The label then names that expert,
    // looked up by Id, and is emptied otherwise.
    m_cmdFillAlternate->setEnabled(next.has_value());
    m_labAlternates->setCellText(next ? QStringLiteral("下一名备选：%1")
                                            .arg(store().expertMsg.lookup(QStringLiteral("Id"), next->expertId, kName))
                                      : QString());
}

void ProjectEditor::fillFromAlternate() {
    rules::DrawnList& list = drawn();
    const rules::Result<rules::DrawnExpert> filled =
        rules::draws::fillFromAlternate(store(), session.actor(), target(), list);
    // The outcome is shown and the list redrawn whether or not the fill succeeded.
    show(filled.outcome());
    renderDrawn();
}

void ProjectEditor::openDrawRecords() {
    draws::FrmDrawRecords::openFor(session, projectId(), target().draft, m_fields.text(0), this);
}

rules::DrawnList& ProjectEditor::drawn() const {
    // The lists live in the session rather than the screen, one per kind; FrmProList::modify
    // empties drawnUpd before a modification opens.
    return m_kind == Kind::NewProject ? session.drawnNew : session.drawnUpd;
}

void ProjectEditor::load() {
    setTitle(QStringLiteral("抽取专家"));
    m_fields.setText(3, data::storedDate());
    m_fields.setText(5, QStringLiteral("进行中"));
    m_fields.setText(6, session.operatorName());
    // Status and creator are set here and cannot be edited; the creator box holds the operator's
    // name.
    m_fields.txtDis[5]->setEnabled(false);
    m_fields.txtDis[6]->setEnabled(false);
    fillPickLists();
}

void ProjectEditor::fillPickLists() {
    // Managers: staff whose account has the project-manager role, in account order.
    QStringList managers;
    const data::CachedTable& accounts = store().loginPwd;
    for (qsizetype r = 0; r < accounts.count(); ++r) {
        if (accounts.value(r, QStringLiteral("Limits")) != QStringLiteral("1"))
            continue;
        // An account with no staff row of the same Id adds no name.
        const qsizetype staff = store().orgUser.find(kId, accounts.value(r, kId));
        if (staff >= 0)
            managers << store().orgUser.value(staff, kName);
    }
    shell::fillChoice(m_fields.comJingLi, managers);
    fillDepartments();
}

void ProjectEditor::fillDepartments() {
    // The department's Id travels with its name, so a reload of the cache in
    // between cannot make the position name another department.
    QComboBox* combo = m_fields.comPart;
    // fillChoice empties the box before the blocker exists. From the first add on, the box emits
    // no signals until the function returns, the final selection included.
    shell::fillChoice(combo, {});
    const QSignalBlocker block(combo);
    const data::CachedTable& departments = store().orgDepartment;
    for (qsizetype r = 0; r < departments.count(); ++r)
        combo->addItem(departments.value(r, kName), departments.value(r, kId));
    // The first department is preselected; an empty table leaves no selection (-1).
    combo->setCurrentIndex(combo->count() ? 0 : -1);
}

void ProjectEditor::renderDrawn() {
    std::vector<QStringList> rows;
    // Each drawn expert becomes one row, in list order; showAlternates then refreshes the next
    // alternate for the same list.
    for (const rules::DrawnExpert& expert : drawn())
        rows.push_back(expert.cells());
    m_list->RenderList(lists::WorkingList::of(std::move(rows)));
    showAlternates();
}

rules::projects::ProjectEntry ProjectEditor::entry() const {
    rules::projects::ProjectEntry e;
    e.name = m_fields.text(0);
    e.section = m_fields.text(1);
    e.client = m_fields.text(2);
    e.createTime = m_fields.text(3);
    e.finishTime = m_fields.text(4);
    e.status = m_fields.text(5);
    // The creator box shows the operator's staff name; without one no creator is stored.
    if (!m_fields.text(6).isEmpty())
        e.creator = session.account;
    e.manager = m_fields.text(7);
    // The department Id travels as item data; with nothing selected the Id stays empty.
    if (m_fields.comPart->currentIndex() >= 0)
        e.departmentId = m_fields.comPart->currentData().toString();
    e.description = m_fields.text(9);
    e.bidders = bidders();
    // The draft is taken from the new-project target in both kinds.
    e.draft = session.targetNew.draft;
    return e;
}

// The flag passed with the entry says whether any expert has been drawn.
QStringList ProjectEditor::SetProTemp() const { return rules::projects::projectRecord(entry(), !drawn().empty()); }

void ProjectEditor::focusOnRefusal(const rules::Outcome& outcome) {
    // The name refusal focuses the name box directly. Any other non-empty input is taken as a
    // widget object name, such as "txtBidders", and that widget is focused when a child has the
    // name.
    if (outcome.input() == rules::projects::kNameInput) {
        m_fields.txtDis[0]->setFocus();
        return;
    }
    if (outcome.input().isEmpty())
        return;
    if (QWidget* box = findChild<QWidget*>(outcome.input()))
        box->setFocus();
}

bool ProjectEditor::checkName() {
    if (!m_fields.text(0).isEmpty())
        return true;
    prompter().information(QStringLiteral("请输入项目名称！"));
    m_fields.txtDis[0]->setFocus();
    return false;
}

void ProjectEditor::removeDrawn(qsizetype row) {
    rules::DrawnList& list = drawn();
    // A row outside the drawn list is ignored before anything is asked.
    if (row < 0 || row >= qsizetype(list.size()))
        return;
    if (!prompter().ask(QStringLiteral("您确定删除吗？")))
        return;
    // Cancelling the reason dialog gives no value and stops the removal. The list is redrawn only
    // when show reports the removal as succeeded.
    const std::optional<QString> reason =
        prompter().choose(QStringLiteral("删除的原因："), shell::kCaption, rules::draws::removalReasons());
    if (!reason)
        return;
    if (show(rules::draws::removeDrawn(store(), session.actor(), target(), list, row, *reason)))
        renderDrawn();
}

bool ProjectEditor::checkForReport() {
    if (!checkName())
        return false;
    if (drawn().empty()) {
        prompter().information(QStringLiteral("请进行专家抽取。"));
        return false;
    }
    // The template is looked up under the store's paths, and a missing file is named in the
    // message.
    const QString plate = data::AppPaths::projectTemplateName();
    if (!QFile::exists(store().paths().file(plate))) {
        prompter().critical(QStringLiteral("模板文件“%1”不存在！").arg(plate));
        return false;
    }
    return true;
}

void ProjectEditor::preview() {
    if (checkForReport())
        runReport(shell::ReportMode::Preview, QString());
}

void ProjectEditor::exportExcel() {
    if (!checkForReport())
        return;
    const QString path = shell::askExportPath(session);
    // An empty path from the dialog means no export.
    if (!path.isEmpty())
        runReport(shell::ReportMode::Export, path);
}

void ProjectEditor::runReport(shell::ReportMode mode, const QString& path) {
    rules::reports::ProjectReportInput input;
    // The record, the shown department and creator names and the drawn experts are all read from
    // the screen before the busy section starts.
    input.values = SetProTemp();
    input.departmentName = m_fields.comPart->currentText();
    input.creatorName = m_fields.txtDis[6]->text();
    input.experts = shell::reportExperts(drawn());
    busy([&] {
        // The sheet carries the chain's head at printing time: the records
        // other programs wrote since they were last read are read first. When
        // they cannot be, the head read last is still a record of the chain.
        show(rules::draws::reloadRecords(store()));
        // The chain lines are computed after the reload, for the same target the draws used.
        input.chain = rules::draws::projectChainLines(store().drawRecord, target());
        shell::RunProjectReport(session, mode, path, input);
    });
}

void ProjectEditor::openDrawing() {
    // The current target, with the client and bidders as typed now, is stored in the session slot
    // for the draw state. Only then does frmNewProSelExpert open under that same state.
    session.targetFor(m_kind == Kind::NewProject ? shell::NavState::NewProDraw : shell::NavState::ProListModifyDraw) =
        target();
    if (session.host)
        session.host->open(QStringLiteral("frmNewProSelExpert"), m_kind == Kind::NewProject
                                                                     ? shell::NavState::NewProDraw
                                                                     : shell::NavState::ProListModifyDraw);
}

void ProjectEditor::openTemporaryExpert() {
    // The navigation state follows the editor's kind, as for the drawing screen.
    if (session.host)
        session.host->open(QStringLiteral("frmNewExpert"), m_kind == Kind::NewProject
                                                               ? shell::NavState::NewProTemporaryExpert
                                                               : shell::NavState::ProListModifyTemporaryExpert);
}

} // namespace projects
