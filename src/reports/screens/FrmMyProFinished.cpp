/*
 * Shows one project's data read-only and lets its manager give each drawn expert a grade, a star
 * rating and a comment before archiving. activate finds the FrmMyPro screen and loads the project
 * chosen there; loadProject fills the fields, sets m_archived, fills the grade and star choices
 * and builds m_entries from evaluations. The entries are a working copy held in memory: showEntry
 * puts one on the controls, storeEntry writes the controls back into the current one, and
 * switchExpert stores and then shows when the expert choice changes. m_showing blocks that switch
 * while the controls are being filled. archive stores the current entry and passes all entries to
 * archiveProject, returning to frmMyPro on success.
 */
#include "reports/screens/FrmMyProFinished.h"

#include "data/ValueHelpers.h"
#include "lists/LinkLabel.h"
#include "reports/screens/FrmMyPro.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>

namespace reports {

namespace {
// Labels are named from "labDis" and their index through indexedName.
QLabel* disLabel(QWidget* parent, int index, const QString& text) {
    return shell::namedLabel(shell::indexedName(QStringLiteral("labDis"), index), text, parent);
}
} // namespace

FrmMyProFinished::FrmMyProFinished(shell::Session& s) : Screen(s, QStringLiteral("frmMyProFinished")) {
    setTitle(QStringLiteral("项目信息汇总表"));

    QPalette readOnly = palette();
    readOnly.setColor(QPalette::Base, QColor(246, 246, 248));

    // Project data: name and description across, the rest in two columns.
    QGridLayout* grid = shell::fieldGrid(2);
    const QStringList captions{QStringLiteral("项目名称："), QStringLiteral("标段名称："), QStringLiteral("业主名称："),
                               QStringLiteral("创建时间："), QStringLiteral("完成时间："), QStringLiteral("项目状态："),
                               QStringLiteral("建 项 人："), QStringLiteral("部门经理："), QStringLiteral("部门名称："),
                               QStringLiteral("描    述：")};
    // Nine line edits take the first nine captions; the tenth caption goes with the plain-text
    // description below.
    for (int i = 0; i < 9; ++i) {
        m_txt[i] = shell::namedEdit(shell::indexedName(QStringLiteral("txtDis"), i), this);
        m_txt[i]->setReadOnly(true);
        m_txt[i]->setPalette(readOnly);
        m_txt[i]->setFocusPolicy(Qt::ClickFocus);
    }
    // The captions keep to the left of their cells (addPair would put them right).
    grid->addWidget(disLabel(this, 0, captions[0]), 0, 0);
    grid->addWidget(m_txt[0], 0, 1, 1, 3);
    for (int i = 1; i < 9; ++i) {
        // Pairs fill two columns from row 1: i=1 goes to row 1 column 0, i=2 to row 1 column 2,
        // i=8 to row 4 column 2; row 0 holds the name across and row 5 the description.
        const int row = (i + 1) / 2;
        const int col = (i % 2) ? 0 : 2;
        grid->addWidget(disLabel(this, i, captions[i]), row, col);
        grid->addWidget(m_txt[i], row, col + 1);
    }
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("txtDis(9)"));
    m_description->setReadOnly(true);
    m_description->setPalette(readOnly);
    m_description->setFocusPolicy(Qt::ClickFocus);
    m_description->setFixedHeight(56);
    grid->addWidget(disLabel(this, 9, captions[9]), 5, 0, Qt::AlignTop);
    grid->addWidget(m_description, 5, 1, 1, 3);
    body()->addLayout(grid);

    // The evaluation of the drawn experts.
    body()->addSpacing(10);
    auto* heading = disLabel(this, 10, QStringLiteral("评价专家："));
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    lists::setLabelColor(heading, lists::kLinkColor);
    body()->addWidget(heading);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #c8c8d8;"));
    body()->addWidget(rule);

    QGridLayout* eval = shell::fieldGrid(1);
    m_expert = shell::namedChoice(QStringLiteral("comExpert"), this);
    m_expert->setMinimumWidth(140);
    m_grade = shell::namedChoice(QStringLiteral("comBiaoXian"), this);
    m_grade->setMinimumWidth(110);
    m_star = shell::namedChoice(QStringLiteral("comStar"), this);
    m_star->setMinimumWidth(110);
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("txtDis(12)"));
    m_comment->setFixedHeight(80);
    m_comment->setTabChangesFocus(true);
    m_count = shell::namedLabel(QStringLiteral("labCount"), QString(), this);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized to a wide sample text so the label keeps its width as the numbers grow.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("00000/000 字节")));

    auto* choices = new QHBoxLayout();
    choices->setSpacing(8);
    choices->addWidget(m_expert);
    choices->addSpacing(16);
    choices->addWidget(disLabel(this, 12, QStringLiteral("评标表现：")));
    choices->addWidget(m_grade);
    choices->addSpacing(16);
    choices->addWidget(disLabel(this, 13, QStringLiteral("星级：")));
    choices->addWidget(m_star);
    choices->addStretch(1);
    eval->addWidget(disLabel(this, 11, QStringLiteral("专家姓名：")), 0, 0);
    eval->addLayout(choices, 0, 1);
    eval->addWidget(disLabel(this, 14, QStringLiteral("评价：")), 1, 0, Qt::AlignTop);
    eval->addWidget(m_comment, 1, 1);
    eval->addWidget(m_count, 2, 1, Qt::AlignRight);
    body()->addLayout(eval);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_gui = shell::namedButton(QStringLiteral("cmd_Gui"), QStringLiteral("归 档"), this);
    m_back = shell::namedButton(QStringLiteral("cmd_Back"), QStringLiteral("返 回"), this);
    for (QPushButton* b : {m_gui, m_back}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    body()->addSpacing(6);
    body()->addLayout(buttons);
    body()->addStretch(1);

    // Every index change arrives here, also those raised by clear, addItem and showEntry;
    // switchExpert filters them through m_showing.
    connect(m_expert, &QComboBox::currentIndexChanged, this, [this](int i) { switchExpert(i); });
    connect(m_comment, &QPlainTextEdit::textChanged, this, &FrmMyProFinished::updateCount);
    connect(m_gui, &QPushButton::clicked, this, [this] { guard([this] { archive(); }); });
    connect(m_back, &QPushButton::clicked, this, [this] { back(); });
    // Called once so the counter shows before any text is typed.
    updateCount();
}

void FrmMyProFinished::activate() {
    auto* myPro = qobject_cast<FrmMyPro*>(session.host->find(QStringLiteral("frmMyPro")));
    // Without a FrmMyPro screen the Id is empty, which loadProject treats as a gone project, so
    // the screen only shows.
    loadProject(myPro ? myPro->chosenProjectId() : QString());
    if (m_comment->isEnabled())
        m_comment->setFocus();
}

// m_showing stays true while the choices are filled, so the index change raised when the first
// expert is added does not reach storeEntry with a stale m_current.
void FrmMyProFinished::loadProject(const QString& projectId) {
    m_showing = true;
    m_projectId = projectId;
    const data::DataStore& st = store();
    const data::CachedTable& projects = st.projectMsg;
    // p is -1 for an empty Id and otherwise whatever find returns for the Id.
    const qsizetype p = projectId.isEmpty() ? -1 : projects.find(QStringLiteral("Id"), projectId);
    auto field = [&](const char* name) { return projects.value(p, QString::fromLatin1(name)); };
    m_txt[0]->setText(field("Project_name"));
    m_txt[1]->setText(field("biaoduan_name"));
    m_txt[2]->setText(field("client_name"));
    m_txt[3]->setText(field("create_time"));
    m_txt[4]->setText(field("finish_time"));
    m_txt[5]->setText(field("Status"));
    m_txt[6]->setText(st.orgUser.lookup(QStringLiteral("Id"), field("creator"), QStringLiteral("Name")));
    m_txt[7]->setText(field("Manager"));
    m_txt[8]->setText(st.orgDepartment.lookup(QStringLiteral("Id"), field("department_id"), QStringLiteral("Name")));
    m_description->setPlainText(field("Description"));
    // Puts each field at its start so long values show their beginning.
    for (QLineEdit* t : m_txt)
        t->setCursorPosition(0);

    // A project that is archived (or gone) is only shown.
    m_archived = p < 0 || field("Status") == rules::reports::archivedStatus();
    // The expert choice is not disabled here, so an archived project's evaluations can still be
    // browsed.
    for (QWidget* w : {static_cast<QWidget*>(m_grade), static_cast<QWidget*>(m_star), static_cast<QWidget*>(m_comment),
                       static_cast<QWidget*>(m_gui)})
        w->setEnabled(!m_archived);

    // Grades: every row but the catch-all at position 0.
    m_grade->clear();
    // Grade choice index i is grade number i+1, which is why showEntry uses g-1 and storeEntry
    // index+1.
    for (qsizetype r = 1; r < st.resourceAssess.count(); ++r)
        m_grade->addItem(st.resourceAssess.value(r, QStringLiteral("Name")));
    // With no grade rows the choice stays empty at -1.
    m_grade->setCurrentIndex(m_grade->count() ? 0 : -1);
    m_star->clear();
    m_star->addItems(data::starRatings());
    m_star->setCurrentIndex(0);

    m_entries = p >= 0 ? rules::reports::evaluations(st, projectId) : std::vector<Entry>();
    m_expert->clear();
    for (const Entry& e : m_entries)
        m_expert->addItem(e.name);
    m_expert->setEnabled(!m_entries.empty());
    m_comment->clear();
    m_current = 0;
    m_showing = false;
    // showEntry sets m_showing itself, so it is cleared first.
    if (!m_entries.empty())
        showEntry(0);
}

void FrmMyProFinished::showEntry(int index) {
    // Out-of-range indexes do nothing, including the -1 that archive passes when every expert has
    // a comment.
    if (index < 0 || index >= int(m_entries.size()))
        return;
    m_showing = true;
    const Entry& e = m_entries[size_t(index)];
    // A grade code that names no offered grade shows the first grade while
    // the project can still be evaluated, and nothing once it is archived.
    const qsizetype g = data::codeNumber(e.grade);
    // With five grades, g=3 selects index 2; g=0 or g=9 selects index 0 while the project is
    // editable and -1 once it is archived.
    m_grade->setCurrentIndex(g >= 1 && g <= m_grade->count() ? int(g - 1) : (m_archived ? -1 : 0));
    // A rating that is none of the five shows nothing; it stays as it is unless one is chosen.
    const int s = e.star.toInt();
    // Star "4" selects index 3; an empty star gives toInt 0 and selects -1.
    m_star->setCurrentIndex(s >= 1 && s <= m_star->count() ? s - 1 : -1);
    m_comment->setPlainText(e.comment.trimmed());
    // Its change signal is ignored while m_showing is true.
    m_expert->setCurrentIndex(index);
    m_current = index;
    m_showing = false;
}

// An empty choice (-1) keeps the stored grade or star, so an unrated star stays empty until one is
// chosen; the comment is always replaced by the trimmed text.
void FrmMyProFinished::storeEntry() {
    if (m_entries.empty() || m_archived)
        return;
    Entry& e = m_entries[size_t(m_current)];
    if (m_grade->currentIndex() >= 0)
        e.grade = data::PositionCode(m_grade->currentIndex() + 1, 2);
    if (m_star->currentIndex() >= 0)
        e.star = QString::number(m_star->currentIndex() + 1);
    e.comment = m_comment->toPlainText().trimmed();
}

// Storing first saves the controls into the old entry at m_current before showEntry moves to the
// new index.
void FrmMyProFinished::switchExpert(int index) {
    if (m_showing || m_entries.empty() || index < 0)
        return;
    storeEntry();
    showEntry(index);
}

// Counts the bytes of the trimmed comment against the byte limit of the Appraise_Msg field: with
// limit 200 and 230 bytes used, the label reads "230/200 字节" in red with the truncation tooltip.
void FrmMyProFinished::updateCount() {
    const int limit = data::tables::linkProAppraise.byteLimitOf(QStringLiteral("Appraise_Msg"));
    const int used = data::byteLength(m_comment->toPlainText().trimmed());
    m_count->setText(QStringLiteral("%1/%2 字节").arg(used).arg(limit));
    lists::setLabelColor(m_count, used > limit ? lists::kRedColor : QColor(120, 120, 120));
    m_count->setToolTip(used > limit ? QStringLiteral("超出部分在归档时将被截去。") : QString());
}

// storeEntry runs first so edits to the expert on screen are part of the archive.
void FrmMyProFinished::archive() {
    if (m_archived)
        return;
    storeEntry();
    const rules::Outcome archived = rules::reports::archiveProject(store(), {m_projectId, m_entries});
    // For a missing comment the uncommented expert is shown before the message and the comment
    // gets focus; other refusals just stay on this screen.
    if (archived.input() == QLatin1String("comment")) {
        // The expert still to evaluate is put on screen.
        showEntry(int(rules::reports::firstUnevaluated(m_entries)));
        show(archived);
        m_comment->setFocus();
        return;
    }
    if (show(archived))
        back();
}

// Opens the project list, whose activate resets its filters and lists again.
void FrmMyProFinished::back() { session.host->open(QStringLiteral("frmMyPro"), shell::NavState::MyPro); }

} // namespace reports
