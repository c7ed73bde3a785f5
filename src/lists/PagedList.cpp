#include "lists/PagedList.h"

#include "lists/ElidedLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace lists {

namespace {
QString indexed(const QString& base, int i) { return QStringLiteral("%1(%2)").arg(base).arg(i); }
constexpr int kRowHeight = 26;
} // namespace

PagedList::PagedList(const ListConfig& config, QWidget* parent) : QWidget(parent), m_cfg(config) {
    m_cfg.columns = qBound(1, m_cfg.columns, 10);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    auto* gridHost = new QWidget(this);
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    outer->addWidget(gridHost);

    const int n = m_cfg.columns;
    const int chkCol = 0;
    const int firstCol = 1;
    const int op1Col = firstCol + n;
    const int op2Col = op1Col + 1;
    const int totalCols = op2Col + 1;

    // Header: one grey strip with a caption over each column.
    auto* header = new QLabel(gridHost);
    header->setObjectName(QStringLiteral("Label1"));
    header->setProperty("headerText", m_cfg.header);
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, kHeaderColor);
    header->setPalette(hp);
    header->setFixedHeight(kRowHeight);
    grid->addWidget(header, 0, 0, 1, totalCols);
    const QStringList captions = m_cfg.header.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int c = 0; c < captions.size(); ++c) {
        auto* cap = new QLabel(captions.at(c), gridHost);
        cap->setObjectName(QStringLiteral("Label1_caption"));
        cap->setContentsMargins(4, 0, 4, 0);
        QFont f = cap->font();
        f.setBold(true);
        cap->setFont(f);
        if (c < n)
            grid->addWidget(cap, 0, firstCol + c);
        else
            grid->addWidget(cap, 0, op1Col, 1, 2);
    }

    m_cells.resize(size_t(n));
    for (int i = 0; i < kPageSize; ++i) {
        const int row = i + 1;
        auto* box = new QCheckBox(gridHost);
        box->setObjectName(indexed(QStringLiteral("chk"), i));
        box->setVisible(false);
        grid->addWidget(box, row, chkCol, Qt::AlignCenter);
        m_chk.push_back(box);
        for (int a = 0; a < n; ++a) {
            auto* lab = new ElidedLabel(gridHost);
            lab->setObjectName(indexed(QStringLiteral("lab%1").arg(a + 1), i));
            lab->setFixedHeight(kRowHeight);
            lab->setContentsMargins(4, 0, 4, 0);
            lab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            lab->setStyleSheet(QStringLiteral("border-bottom: 1px solid #e4e4e4;"));
            grid->addWidget(lab, row, firstCol + a);
            m_cells[size_t(a)].push_back(lab);
        }
        for (int op = 1; op <= 2; ++op) {
            auto* link = new LinkLabel(QString(), gridHost);
            link->setObjectName(indexed(QStringLiteral("labOP_%1").arg(op), i));
            link->setTextColor(kLinkColor);
            link->setVisible(false);
            link->setFixedHeight(kRowHeight);
            grid->addWidget(link, row, op == 1 ? op1Col : op2Col);
            connect(link, &LinkLabel::clicked, this, [this, op, i] { operationClicked(op, i); });
            (op == 1 ? m_op1 : m_op2).push_back(link);
        }
    }
    grid->setColumnMinimumWidth(chkCol, 24);
    grid->setColumnMinimumWidth(op1Col, 48);
    grid->setColumnMinimumWidth(op2Col, 48);
    for (int a = 0; a < n; ++a) {
        const int stretch = a < m_cfg.stretch.size() ? m_cfg.stretch.at(a) : (a == 0 ? 1 : 3);
        grid->setColumnStretch(firstCol + a, stretch);
        if (a == 0)
            grid->setColumnMinimumWidth(firstCol, 40);
    }

    // Footer: "全选" on the left, paging on the right.
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(0, 4, 0, 0);
    m_checkFooter = new QWidget(this);
    auto* cf = new QHBoxLayout(m_checkFooter);
    cf->setContentsMargins(4, 0, 0, 0);
    m_chkAll = new QCheckBox(m_checkFooter);
    m_chkAll->setObjectName(QStringLiteral("chkAll"));
    m_labAll = new LinkLabel(QStringLiteral("全选"), m_checkFooter);
    m_labAll->setObjectName(QStringLiteral("labAll"));
    cf->addWidget(m_chkAll);
    cf->addWidget(m_labAll);
    footer->addWidget(m_checkFooter);
    footer->addStretch(1);
    m_first = new LinkLabel(QStringLiteral("首页"), this);
    m_prev = new LinkLabel(QStringLiteral("上一页"), this);
    m_labPage = new QLabel(this);
    m_next = new LinkLabel(QStringLiteral("下一页"), this);
    m_last = new LinkLabel(QStringLiteral("尾页"), this);
    m_first->setObjectName(QStringLiteral("labFirst"));
    m_prev->setObjectName(QStringLiteral("labPre"));
    m_labPage->setObjectName(QStringLiteral("labPage"));
    m_next->setObjectName(QStringLiteral("labNext"));
    m_last->setObjectName(QStringLiteral("labLast"));
    for (QWidget* w : {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_prev), static_cast<QWidget*>(m_labPage),
                       static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_last)}) {
        footer->addWidget(w);
        footer->addSpacing(10);
    }
    outer->addLayout(footer);
    outer->addStretch(1);

    connect(m_first, &LinkLabel::clicked, this, &PagedList::GoFirstPage);
    connect(m_prev, &LinkLabel::clicked, this, &PagedList::GoPrevPage);
    connect(m_next, &LinkLabel::clicked, this, &PagedList::GoNextPage);
    connect(m_last, &LinkLabel::clicked, this, &PagedList::GoLastPage);
    // A click on the box itself has already toggled it; the label toggles it.
    connect(m_chkAll, &QCheckBox::clicked, this, &PagedList::ApplyCheckAll);
    connect(m_labAll, &LinkLabel::clicked, this, &PagedList::ToggleCheckAll);

    setChecksEnabled(m_cfg.checks);
    RenderList(WorkingList());
}

void PagedList::setOperations(const QString& op1, const QString& op2) {
    m_cfg.op1 = op1;
    m_cfg.op2 = op2;
}

void PagedList::setChecksEnabled(bool on) {
    m_cfg.checks = on;
    m_checkFooter->setVisible(on);
    if (!on)
        for (QCheckBox* b : m_chk) {
            b->setChecked(false);
            b->setVisible(false);
        }
}

QLabel* PagedList::cellLabel(int array, int index) const {
    if (array < 1 || array > m_cfg.columns || index < 0 || index >= kPageSize)
        return nullptr;
    return m_cells[size_t(array - 1)][size_t(index)];
}

LinkLabel* PagedList::opLabel(int op, int index) const {
    if (index < 0 || index >= kPageSize)
        return nullptr;
    return op == 1 ? m_op1[size_t(index)] : m_op2[size_t(index)];
}

QCheckBox* PagedList::rowCheck(int index) const {
    return index >= 0 && index < kPageSize ? m_chk[size_t(index)] : nullptr;
}

QList<qsizetype> PagedList::checkedRows() const {
    QList<qsizetype> rows;
    if (!m_cfg.checks || m_page == 0)
        return rows;
    for (int i = 0; i < kPageSize; ++i) {
        const qsizetype row = pageStart() + i;
        if (m_chk[size_t(i)]->isChecked() && !m_chk[size_t(i)]->isHidden() && row < m_list.count())
            rows << row;
    }
    return rows;
}

// ---- common steps -----------------------------------------------------------

void PagedList::clear() {
    for (auto& array : m_cells)
        for (QLabel* lab : array) {
            lab->clear();
            lab->setToolTip(QString());
            setLabelColor(lab, Qt::black);
        }
    if (m_cfg.checks) {
        for (QCheckBox* b : m_chk)
            b->setChecked(false);
        m_chkAll->setChecked(false);
    }
    for (LinkLabel* l : m_op1)
        l->clear();
    for (LinkLabel* l : m_op2)
        l->clear();
}

void PagedList::fill(qsizetype start, qsizetype count) {
    for (qsizetype i = 0; i < count && i < kPageSize; ++i) {
        m_cells[0][size_t(i)]->setText(QString::number(start + i + 1));
        for (int c = 1; c < m_cfg.columns; ++c) {
            const QString text = m_list.cell(start + i, c);
            static_cast<ElidedLabel*>(m_cells[size_t(c)][size_t(i)])->setCellText(text);
        }
    }
}

void PagedList::finish() {
    for (int i = 0; i < kPageSize; ++i) {
        const bool filled = !m_cells[0][size_t(i)]->text().trimmed().isEmpty();
        if (m_cfg.checks) {
            m_chk[size_t(i)]->setVisible(filled);
            if (!filled)
                m_chk[size_t(i)]->setChecked(false);
        } else {
            m_chk[size_t(i)]->setVisible(false);
        }
        const bool op1 = filled && !m_cfg.op1.isEmpty();
        m_op1[size_t(i)]->setVisible(op1);
        if (op1) {
            m_op1[size_t(i)]->setText(m_cfg.op1);
            m_op1[size_t(i)]->setTextColor(kLinkColor);
        }
        const bool op2 = filled && !m_cfg.op2.isEmpty();
        m_op2[size_t(i)]->setVisible(op2);
        if (op2) {
            m_op2[size_t(i)]->setText(m_cfg.op2);
            m_op2[size_t(i)]->setTextColor(kLinkColor);
        }
    }
}

void PagedList::showCounter() { m_labPage->setText(QStringLiteral("%1/%2").arg(m_page).arg(m_pageCount)); }

void PagedList::setLinks(bool first, bool prev, bool next, bool last) {
    m_firstOn = first;
    m_prevOn = prev;
    m_nextOn = next;
    m_lastOn = last;
    m_first->setTextColor(first ? QColor(Qt::black) : kInactiveColor);
    m_prev->setTextColor(prev ? QColor(Qt::black) : kInactiveColor);
    m_next->setTextColor(next ? QColor(Qt::black) : kInactiveColor);
    m_last->setTextColor(last ? QColor(Qt::black) : kInactiveColor);
    m_first->setCursor(first ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_prev->setCursor(prev ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_next->setCursor(next ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_last->setCursor(last ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PagedList::setRedColor() {
    for (const RedRule& rule : m_red) {
        if (rule.array < 1 || rule.array > m_cfg.columns)
            continue;
        for (QLabel* lab : m_cells[size_t(rule.array - 1)])
            setLabelColor(lab, lab->text() == rule.value ? kRedColor : QColor(Qt::black));
    }
}

void PagedList::afterPage() {
    setRedColor();
    Q_EMIT pageShown();
}

// ---- paging operations ------------------------------------------------------

void PagedList::RenderList(const WorkingList& list) {
    m_list = list;
    const qsizetype rows = m_list.count();
    m_selected = 0;
    m_page = rows ? 1 : 0;
    m_pageCount = int((rows + kPageSize - 1) / kPageSize);
    showCounter();
    setLinks(false, false, rows > kPageSize, rows > kPageSize);
    clear();
    fill(0, qMin<qsizetype>(rows, kPageSize));
    finish();
    afterPage();
}

void PagedList::GoFirstPage() {
    if (!m_firstOn)
        return;
    const qsizetype rows = m_list.count();
    clear();
    fill(0, qMin<qsizetype>(rows, kPageSize));
    finish();
    m_page = 1;
    showCounter();
    setLinks(false, false, rows > kPageSize, rows > kPageSize);
    afterPage();
}

void PagedList::GoLastPage() {
    if (!m_lastOn)
        return;
    const qsizetype rows = m_list.count();
    const qsizetype r = rows % kPageSize;
    clear();
    if (r != 0)
        fill(rows - r, r);
    else
        fill(rows - kPageSize, kPageSize);
    finish();
    m_page = m_pageCount;
    showCounter();
    setLinks(true, true, false, false);
    afterPage();
}

void PagedList::GoNextPage() {
    if (!m_nextOn)
        return;
    const qsizetype rows = m_list.count();
    const qsizetype s = qsizetype(m_page) * kPageSize;
    clear();
    fill(s, qMin<qsizetype>(rows - s, kPageSize));
    finish();
    ++m_page;
    showCounter();
    const bool more = m_page != m_pageCount;
    setLinks(true, true, more, more);
    afterPage();
}

void PagedList::GoPrevPage() {
    if (!m_prevOn)
        return;
    const qsizetype s = qsizetype(m_page - 2) * kPageSize;
    clear();
    fill(s, kPageSize);
    finish();
    --m_page;
    showCounter();
    const bool back = m_page != 1;
    setLinks(back, back, true, true);
    afterPage();
}

void PagedList::ApplyCheckAll() {
    const bool on = m_chkAll->isChecked();
    // Visibility is the box's own flag, so this also holds while the list is off screen.
    for (QCheckBox* b : m_chk)
        if (!b->isHidden())
            b->setChecked(on);
}

void PagedList::ToggleCheckAll() {
    m_chkAll->setChecked(!m_chkAll->isChecked());
    ApplyCheckAll();
}

void PagedList::operationClicked(int op, int index) {
    const qsizetype row = pageStart() + index;
    if (m_page == 0 || row >= m_list.count())
        return;
    m_selected = row + 1;
    if (op == 1)
        Q_EMIT operation1(row);
    else
        Q_EMIT operation2(row);
}

} // namespace lists
