/*
 * Lets the operator draw experts for the calling project screen by hand, at random or with a
 * rolling display stopped by a second press. The constructor builds the conditions grid, buttons
 * and paged candidate list, and `load` fills the pick-lists. `search` turns the inputs into a
 * request, has the rules prepare a pending draw and, except for manual draws, records a commitment
 * and takes a witness's value before drawing. The single `m_pending` draw is shared by every step
 * until `confirm` merges the checked experts into the caller's list or an exit path records it as
 * discarded.
 */
#include "draws/screens/FrmNewProSelExpert.h"

#include "data/ValueHelpers.h"
#include "draws/screens/CandidateList.h"
#include "experts/rules/ExpertQuery.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpressionValidator>

namespace draws {

using rules::experts::findExpertRow;
using namespace rules::draws;

namespace {
// The search button's caption: `kStart` for manual and random draws; the rolling type toggles
// between `kRollStart` and `kRollStop` while the timer runs.
const QString kStart = QStringLiteral("开始抽取");
const QString kRollStart = QStringLiteral("开 始");
const QString kRollStop = QStringLiteral("结 束");

// Condition text of a lookup pick-list: empty at position 0, else the position as a code.
QString positionCondition(const QComboBox* combo, int width) {
    const int at = combo->currentIndex();
    // Index -1 (an empty list) also falls under `<= 0`, so it sets no condition, the same as the
    // first item.
    return at <= 0 ? QString() : data::PositionCode(at, width);
}
} // namespace

FrmNewProSelExpert::FrmNewProSelExpert(shell::Session& s, QWidget* parent)
    : Screen(s, QStringLiteral("frmNewProSelExpert"), parent) {
    // The order fixes each label's index in `m_labDis`: `place` and the extra row rely on 8 =
    // count, 9 = expert number, 10 = alternates and 11 = avoidance days.
    static const QStringList captions{
        QStringLiteral("专家姓名："), QStringLiteral("专家类别："), QStringLiteral("参评类别："),
        QStringLiteral("参评专业："), QStringLiteral("省    份："), QStringLiteral("专家性质："),
        QStringLiteral("专家星级："), QStringLiteral("抽取类型："), QStringLiteral("抽取个数："),
        QStringLiteral("专家编号："), QStringLiteral("备选个数："), QStringLiteral("回避天数：")};
    // The bound of 12 must match both the caption count and the size of `m_labDis`.
    for (int n = 0; n < 12; ++n)
        m_labDis[size_t(n)] = shell::namedLabel(shell::indexedName(QStringLiteral("labDis"), n), captions.at(n), this);

    auto* where = shell::namedLabel(QStringLiteral("labWhere"), QStringLiteral("检索条件："), this);
    QFont wf = where->font();
    wf.setBold(true);
    where->setFont(wf);
    body()->addWidget(where);

    m_txtName = shell::namedEdit(shell::indexedName(QStringLiteral("txtDis"), 0), this);
    m_comEType = shell::namedChoice(QStringLiteral("com_EType"), this);
    m_comPType = shell::namedChoice(QStringLiteral("com_PType"), this);
    m_comIndustry = shell::namedChoice(QStringLiteral("com_Industry"), this);
    m_comProvince = shell::namedChoice(QStringLiteral("com_Province"), this);
    m_comLin = shell::namedChoice(QStringLiteral("com_Lin"), this);
    m_comStar = shell::namedChoice(QStringLiteral("com_Star"), this);
    m_comType = shell::namedChoice(QStringLiteral("com_Type"), this);
    m_txtNum = shell::namedEdit(QStringLiteral("txtNum"), this);
    m_txtNum->setMaxLength(5);
    // An empty text passes the validator; `search` leaves it to `drawCount` to reject an empty or
    // unusable count.
    m_txtNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), m_txtNum));
    m_txtNum->setFixedWidth(80);
    // Alternates take up to 3 digits (0..999) and avoidance days up to 4 (0..9999); the validator
    // accepts nothing but digits.
    auto digitsOnly = [this](QLineEdit* edit, int length) {
        edit->setMaxLength(length);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(length)), edit));
        edit->setFixedWidth(60);
    };
    m_txtAlt = shell::namedEdit(QStringLiteral("txtAlt"), this);
    digitsOnly(m_txtAlt, 3);
    m_txtDays = shell::namedEdit(QStringLiteral("txtDays"), this);
    digitsOnly(m_txtDays, 4);
    m_txtDays->setToolTip(QStringLiteral("最近这些天内已被抽取到其他项目的专家回避；0 表示不限"));
    m_labPool = shell::namedLabel(QStringLiteral("labPool"), QString(), this);
    m_labPool->setWordWrap(true);
    m_labAlternateList = shell::namedLabel(QStringLiteral("labAlternateList"), QString(), this);
    m_labAlternateList->setWordWrap(true);
    m_labCommitment = shell::namedLabel(QStringLiteral("labCommitment"), QString(), this);
    m_labCommitment->setWordWrap(true);
    // Selectable so the commitment text and hashes can be copied off the screen.
    m_labCommitment->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_labExpertID = shell::namedLabel(QStringLiteral("labExpertID"), QString(), this);
    QFont idFont = m_labExpertID->font();
    idFont.setBold(true);
    idFont.setPointSizeF(idFont.pointSizeF() * 1.4);
    m_labExpertID->setFont(idFont);
    m_labExpertID->setMinimumWidth(90);
    lists::setLabelColor(m_labExpertID, lists::kRedColor);

    // Three label/input pairs per row: `place` puts pair p in columns 2p and 2p+1, e.g. `place(1,
    // 2, 5, m_comLin)` puts `labDis5` at (1,4) and the combo at (1,5).
    auto* grid = shell::fieldGrid(3);
    auto place = [grid, this](int row, int pair, int n, QWidget* input) {
        grid->addWidget(m_labDis[size_t(n)], row, pair * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(input, row, pair * 2 + 1);
    };
    place(0, 0, 0, m_txtName);
    place(0, 1, 1, m_comEType);
    place(0, 2, 2, m_comPType);
    place(1, 0, 3, m_comIndustry);
    place(1, 1, 4, m_comProvince);
    place(1, 2, 5, m_comLin);
    place(2, 0, 6, m_comStar);
    place(2, 1, 7, m_comType);
    // Count and rolling number share the last place; only one shows at a time.
    auto* extra = new QHBoxLayout();
    extra->setSpacing(8);
    extra->addWidget(m_labDis[8]);
    extra->addWidget(m_txtNum);
    extra->addWidget(m_labDis[10]);
    extra->addWidget(m_txtAlt);
    extra->addWidget(m_labDis[9]);
    extra->addWidget(m_labExpertID);
    extra->addStretch(1);
    // The extra row fills the third pair's slot of row 2, spanning columns 4 and 5.
    grid->addLayout(extra, 2, 4, 1, 2);
    place(3, 0, 11, m_txtDays);
    body()->addLayout(grid);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    m_cmdSearch = shell::namedButton(QStringLiteral("cmdSearch"), kStart, this);
    m_cmdClear = shell::namedButton(QStringLiteral("cmd_Clear"), QStringLiteral("清 空"), this);
    m_cmdOK = shell::namedButton(QStringLiteral("cmd_OK"), QStringLiteral("确 定"), this);
    m_cmdBack = shell::namedButton(QStringLiteral("cmd_Back"), QStringLiteral("返 回"), this);
    buttons->addStretch(1);
    for (QPushButton* b : {m_cmdSearch, m_cmdClear, m_cmdOK, m_cmdBack})
        buttons->addWidget(b);
    body()->addLayout(buttons);
    body()->addWidget(m_labPool);
    body()->addWidget(m_labAlternateList);
    body()->addWidget(m_labCommitment);
    body()->addSpacing(6);

    lists::ListConfig cfg;
    // The 9 columns must agree with the nine header captions and the nine stretch factors.
    cfg.columns = 9;
    cfg.checks = true;
    cfg.header = QStringLiteral(
        " 序号     姓名        专家类别        参评类别         参评专业        省份      性质     手机号码        星级");
    cfg.stretch = {1, 2, 3, 3, 3, 2, 1, 3, 2};
    m_list = new lists::PagedList(cfg, this);
    m_list->setRedRules({{7, QStringLiteral("临时")}});
    body()->addWidget(m_list, 1);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmeSelExp"));
    // At 50 ms the rolling number changes about twenty times a second.
    m_timer->setInterval(50);

    connect(m_comType, &QComboBox::currentIndexChanged, this, [this](int at) { typeChosen(at); });
    // Only the search is wrapped in `guard`; the other buttons call their handlers directly.
    connect(m_cmdSearch, &QPushButton::clicked, this, [this] { guard([this] { search(); }); });
    connect(m_cmdClear, &QPushButton::clicked, this, [this] { clearInputs(); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cmdBack, &QPushButton::clicked, this, [this] { back(); });
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void FrmNewProSelExpert::load() {
    setTitle(QStringLiteral("抽取专家详细"));
    // Putting "所有类别" first makes position 0 mean no condition, so a real category's position is
    // its code in `conditions`.
    shell::fillChoice(m_comEType, QStringList{QStringLiteral("所有类别")} + shell::namesOf(store().expertType));
    shell::fillChoice(m_comPType, shell::namesOf(store().resourceType));
    shell::fillChoice(m_comIndustry, shell::namesOf(store().resourceIndustry));
    shell::fillChoice(m_comProvince, shell::namesOf(store().resourceProvince));
    // Item 0 sets no nature condition; any other item's text becomes the condition itself.
    shell::fillChoice(m_comLin, {QStringLiteral("全部"), QStringLiteral("正式"), QStringLiteral("临时")});
    shell::fillChoice(m_comStar, {QStringLiteral("一星及以上"), QStringLiteral("两星及以上"),
                                  QStringLiteral("三星及以上"), QStringLiteral("四星及以上"), QStringLiteral("五星")});
    // The item order matches `DrawType` (0 manual, 1 random, 2 roll), so the combo index is the
    // type.
    shell::fillChoice(m_comType, {QStringLiteral("手工抽取"), QStringLiteral("随机抽取"), QStringLiteral("滚动按停")});
    // Called directly so the controls match the manual type whether or not filling the list raised
    // an index change.
    typeChosen(Manual);
}

void FrmNewProSelExpert::activate() {
    m_txtName->setFocus();
    // The timer stops before the open draw is recorded as left, so no tick runs against a
    // discarded draw.
    endRoll();
    discardPending(rules::draws::kLeftScreen);
    m_comType->setCurrentIndex(Manual);
    // Qt emits no index change when the combo is already on Manual, so `typeChosen` is called
    // explicitly.
    typeChosen(Manual);
    clearInputs();
    showCandidates({});
    m_labPool->clear();
    m_labAlternateList->clear();
    m_labCommitment->clear();
}

void FrmNewProSelExpert::closing() {
    // Same order as `activate`: stop rolling, then record the open draw with the exit reason.
    endRoll();
    discardPending(rules::draws::kProgramExit);
}

void FrmNewProSelExpert::typeChosen(int type) {
    m_drawType = type;
    // Random shows count and alternates, Roll shows the expert number, Manual shows neither.
    for (QWidget* w : {static_cast<QWidget*>(m_labDis[8]), static_cast<QWidget*>(m_txtNum),
                       static_cast<QWidget*>(m_labDis[10]), static_cast<QWidget*>(m_txtAlt)})
        w->setVisible(type == Random);
    m_labDis[9]->setVisible(type == Roll);
    m_labExpertID->setVisible(type == Roll);
    if (type == Random) {
        m_txtNum->clear();
        // A random draw starts with 0 alternates and an empty count the operator must fill.
        m_txtAlt->setText(QStringLiteral("0"));
    }
    if (type == Roll)
        m_labExpertID->clear();
    m_cmdSearch->setText(type == Roll ? kRollStart : kStart);
}

void FrmNewProSelExpert::clearInputs() {
    m_txtName->clear();
    for (QComboBox* c : {m_comEType, m_comPType, m_comIndustry, m_comProvince, m_comLin, m_comStar})
        c->setCurrentIndex(c->count() ? 0 : -1);
    m_txtNum->clear();
    m_txtAlt->setText(QStringLiteral("0"));
    m_txtDays->setText(QStringLiteral("0"));
}

DrawConditions FrmNewProSelExpert::conditions() const {
    DrawConditions c;
    c.name = m_txtName->text().trimmed();
    // "所有类别" stands first, so the position is the category's type_Id.
    c.expertType = positionCondition(m_comEType, 4);
    c.evalType = positionCondition(m_comPType, 4);
    c.industry = positionCondition(m_comIndustry, 4);
    c.province = positionCondition(m_comProvince, 2);
    c.nature = m_comLin->currentIndex() <= 0 ? QString() : m_comLin->currentText();
    // The star item's position (0 for "一星及以上" to 4 for "五星"); -1 from an empty list becomes 0.
    c.minStars = qMax(0, m_comStar->currentIndex());
    return c;
}

void FrmNewProSelExpert::showCandidates(std::vector<qsizetype> rows, const data::CachedTable& experts) {
    // Shared ownership keeps the row numbers alive for as long as either the screen or the list
    // built by `candidateList` holds them.
    m_shown = std::make_shared<const std::vector<qsizetype>>(std::move(rows));
    m_list->RenderList(candidateList(store(), experts, m_shown));
}

rules::draws::DrawRequest FrmNewProSelExpert::request(qint64 wanted, qint64 alternates) const {
    rules::draws::DrawRequest r;
    // Any value other than Random or Roll is sent as a manual draw.
    r.kind = m_drawType == Random ? rules::draws::DrawKind::Random
             : m_drawType == Roll ? rules::draws::DrawKind::Roll
                                  : rules::draws::DrawKind::Manual;
    r.conditions = conditions();
    // `toInt` gives 0 for an empty field, the tooltip's "no limit".
    r.recentDays = m_txtDays->text().trimmed().toInt();
    r.wanted = wanted;
    r.alternates = alternates;
    return r;
}

QStringList FrmNewProSelExpert::seatedIds() const {
    // Seated already: on the caller's list now, or stored for the project.
    QStringList ids = rules::idsOf(session.drawnFor(session.navState));
    const QString project = session.targetFor(session.navState).projectId;
    // An unsaved project has no id, so only the caller's current list counts as seated.
    if (!project.isEmpty()) {
        const data::CachedTable& links = store().linkProAppraise;
        // A full scan of the project/expert link table, collecting each `User_Id` stored for this
        // project.
        for (qsizetype r = 0; r < links.count(); ++r)
            if (links.value(r, QStringLiteral("pro_Id")) == project)
                ids << links.value(r, QStringLiteral("User_Id"));
    }
    return ids;
}

void FrmNewProSelExpert::discardPending(const QString& reason) {
    // Returns at once when nothing is open, so every exit path can call it unconditionally.
    if (!m_pending.open)
        return;
    show(rules::draws::discardDraw(store(), m_pending, reason));
}

bool FrmNewProSelExpert::commitAndWitness() {
    // The commitment is recorded before the witness enters anything; the draw is made only
    // afterwards, with that value.
    if (!show(rules::draws::commitDraw(store(), m_pending)))
        return false;
    // Shown before the prompt so the hashes are on screen while the witness checks them.
    showCommitment();
    shell::FillIn form;
    form.caption = QStringLiteral("抽取承诺");
    form.text = rules::draws::commitmentText(m_pending)
                + QStringLiteral("\n\n以上承诺已记入抽取记录。请监督人核对后填写姓名，并可输入一个当场公开的数值"
                                 "\n（如掷骰子的点数、彩票开奖号码；可以为空），再按“抽 取”。");
    form.labels = {QStringLiteral("监 督 人："), QStringLiteral("公开数值：")};
    form.accept = QStringLiteral("抽 取");
    form.print = [this] { printCommitment(); };
    const std::optional<QStringList> entered = session.prompter.fillIn(form);
    // Cancelling records the draw as discarded and clears its text; `search` then empties the
    // list.
    if (!entered) {
        discardPending(rules::draws::kWitnessCancelled);
        m_labCommitment->clear();
        return false;
    }
    // Item 0 of the form is the witness's name and item 1 the public value; `QStringList::value`
    // yields an empty string for a missing item.
    const bool drawn = show(rules::draws::drawCommitted(store(), m_pending, entered->value(1), entered->value(0)));
    // Shown again so the label gains the witness and, when set, the record id.
    showCommitment();
    return drawn;
}

void FrmNewProSelExpert::showCommitment() {
    const rules::draws::DrawRecord& r = m_pending.record;
    // Only the first 16 characters of each hash are shown; the printed commitment comes from
    // `commitmentText`.
    QString text = QStringLiteral("抽取承诺 %1：候选名单散列值 %2，程序种子的散列值 %3")
                       .arg(m_pending.commitId, r.poolHash.left(16) + QStringLiteral("…"),
                            r.seedHash.left(16) + QStringLiteral("…"));
    if (m_pending.drawn())
        text += QStringLiteral("；监督人 %1，公开数值“%2”").arg(r.witnessName.isEmpty() ? QStringLiteral("（未填）") : r.witnessName, r.witness);
    if (!m_pending.shownId.isEmpty())
        text += QStringLiteral("；抽取记录 %1").arg(m_pending.shownId);
    m_labCommitment->setText(text);
}

void FrmNewProSelExpert::printCommitment() {
    const QString text = rules::draws::commitmentText(m_pending);
    // A4 portrait with 20 mm margins on every side.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
    session.prompter.printPreview(QStringLiteral("抽取承诺"), layout, [text](QPrinter* printer) {
        QPainter painter(printer);
        // A fixed-width font, with wrapping anywhere so long unspaced hash strings still break at
        // the page edge.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(9);
        painter.setFont(font);
        const QRect page = painter.viewport();
        painter.drawText(page, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                         text + QStringLiteral("\n\n监督人签字：____________    操作员签字：____________"));
    });
}

void FrmNewProSelExpert::showPool() {
    const rules::draws::Pool& p = m_pending.pool;
    // Both counts come from the pool: those meeting the conditions, then those left after
    // avoidance, with the record's avoidance text.
    QString text = QStringLiteral("符合条件 %1 人，回避后候选 %2 人（%3）")
                       .arg(p.meetingConditions)
                       .arg(p.rows.size())
                       .arg(m_pending.record.avoidance);
    m_labPool->setText(text);
    // The first ten by name; the rest are counted (the record keeps them all).
    const qsizetype named = 10;
    QStringList alternates;
    int place = 1;
    for (qsizetype row : m_pending.alternateRows) {
        if (place > named) {
            alternates << QStringLiteral("…（共 %1 名）").arg(m_pending.alternateRows.size());
            break;
        }
        alternates << QStringLiteral("%1. %2").arg(place++).arg(m_pending.experts.value(row, QStringLiteral("Name")));
    }
    // With no alternates the label is emptied rather than showing only its heading.
    m_labAlternateList->setText(alternates.isEmpty() ? QString()
                                                     : QStringLiteral("备选专家（按递补顺序）：")
                                                           + alternates.join(QStringLiteral("  ")));
}

void FrmNewProSelExpert::search() {
    qint64 wanted = 0;
    qint64 alternates = 0;
    // The count is checked first; on failure the field is focused and the open draw is left
    // untouched.
    if (m_drawType == Random) {
        const rules::Result<qsizetype> count = drawCount(store(), m_txtNum->text().trimmed());
        if (!show(count.outcome())) {
            shell::focusAndSelect(m_txtNum);
            return;
        }
        wanted = count.value();
        // An empty alternates field converts to 0.
        alternates = m_txtAlt->text().trimmed().toLongLong();
    }
    // The second press of a rolling draw must stop it before `discardPending`, or the draw being
    // rolled would be recorded as discarded.
    if (m_drawType == Roll && m_rolling) {
        stopRoll();
        return;
    }
    // A draw shown and not taken is recorded before the next one is made.
    discardPending(rules::draws::kDiscardedByOperator);
    m_labCommitment->clear();
    // The navigation state is read once so the target and seated ids come from the same state.
    const shell::NavState state = session.navState;
    m_pending = rules::draws::prepareDraw(store(), session.actor(), session.targetFor(state), seatedIds(),
                                          request(wanted, alternates), session.seeds);
    // The pool is shown before the witness prompt so the candidate count is visible while
    // witnessing.
    showPool();
    // Manual draws skip the commitment and the witness; a failed or cancelled one clears the list
    // and alternates but keeps the pool text.
    if (m_drawType != Manual && !commitAndWitness()) {
        showCandidates({});
        m_labAlternateList->clear();
        return;
    }
    // Shown again so the labels reflect `m_pending` as the draw left it.
    showPool();
    if (m_drawType == Roll)
        startRoll();
    else
        showCandidates(m_pending.seatRows, m_pending.experts);
}

void FrmNewProSelExpert::startRoll() {
    m_cmdSearch->setText(kRollStop);
    // Type, clear, confirm and back are disabled while rolling; the search button stays enabled as
    // the stop button.
    for (QWidget* w : {static_cast<QWidget*>(m_comType), static_cast<QWidget*>(m_cmdClear),
                       static_cast<QWidget*>(m_cmdOK), static_cast<QWidget*>(m_cmdBack)})
        w->setEnabled(false);
    m_labExpertID->clear();
    m_rolling = true;
    m_timer->start();
}

// Re-enables the controls but leaves the caption; `stopRoll` restores it, and `activate` resets it
// through `typeChosen`.
void FrmNewProSelExpert::endRoll() {
    m_timer->stop();
    m_rolling = false;
    for (QWidget* w : {static_cast<QWidget*>(m_comType), static_cast<QWidget*>(m_cmdClear),
                       static_cast<QWidget*>(m_cmdOK), static_cast<QWidget*>(m_cmdBack)})
        w->setEnabled(true);
}

void FrmNewProSelExpert::stopRoll() {
    endRoll();
    m_cmdSearch->setText(kRollStart);
    // `rollStop` returns the stopped position in the pool, or a negative value when nothing could
    // roll.
    const qsizetype at = rules::draws::rollStop(m_pending);
    if (at < 0) {
        // Nothing could roll: the list shows nothing rather than a row without an expert.
        showCandidates({});
        return;
    }
    m_labExpertID->setText(m_pending.pool.ids.at(at));
    showCandidates(m_pending.seatRows, m_pending.experts);
    // The stopped result is recorded and the commitment label refreshed to show its record id.
    show(rules::draws::recordShown(store(), m_pending));
    showCommitment();
}

void FrmNewProSelExpert::tick() {
    // A timeout still queued after `endRoll` is ignored.
    if (!m_rolling)
        return;
    // A negative position leaves the last shown number in place.
    const qsizetype at = rules::draws::rollTick(m_pending);
    if (at >= 0)
        m_labExpertID->setText(m_pending.pool.ids.at(at));
}

void FrmNewProSelExpert::confirm() {
    const lists::WorkingList& list = m_list->list();
    const data::CachedTable& experts = store().expertMsg;
    rules::DrawnList picked;
    // Each checked row's key is an expert id, looked up again in the current register.
    for (qsizetype row : m_list->checkedRows()) {
        const QString id = list.key(row);
        const qsizetype r = findExpertRow(experts, id);
        if (r >= 0)
            picked.push_back(rules::DrawnExpert::of(store(), experts.row(r)));
        else // gone from the register since the list was built: what the list showed
            picked.push_back({.id = id,
                              .name = list.cell(row, 1),
                              .province = list.cell(row, 5),
                              .category = list.cell(row, 2),
                              .nature = list.cell(row, 6)});
    }
    // When the rules refuse, the screen stays as it is with the draw still pending.
    if (!show(rules::draws::confirmDraw(store(), m_pending, picked)))
        return;
    // Into the caller's list: a drawn expert is refreshed, not doubled.
    const shell::NavState state = session.navState;
    // Only these two states have a caller list to merge into; in any other state the confirmed
    // draw is not merged anywhere.
    if (state == shell::NavState::NewProDraw || state == shell::NavState::ProListModifyDraw)
        mergeDrawn(session.drawnFor(state), picked);
    back();
}

void FrmNewProSelExpert::back() {
    discardPending(rules::draws::kLeftScreen);
    // Without a host the screen stays open after discarding.
    if (!session.host)
        return;
    // Returns to whichever project screen opened the draw; any other state opens nothing.
    if (session.navState == shell::NavState::ProListModifyDraw)
        session.host->open(QStringLiteral("frmProListUpd"), shell::NavState::ProListModify);
    else if (session.navState == shell::NavState::NewProDraw)
        session.host->open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
}

} // namespace draws
