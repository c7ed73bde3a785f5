/*
 * Shows a WorkingList one page at a time in a grid of kMaxRows rows built once: per row a check
 * box, one label per column and two operation links, under a header whose captions sort the list.
 * RenderList keeps the given list, applies the current sort and shows page 1. showPage runs the
 * common steps clear, fill, finish and afterPage and updates the totals and paging links. The page
 * size is the number of visible rows: fitRows picks it from the height on resize and show. Clicked
 * links and checked boxes are mapped back to list rows through pageStart.
 */
#include "lists/PagedList.h"

#include "lists/ElidedLabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

namespace lists {

namespace {
QString indexed(const QString& base, int i) { return QStringLiteral("%1(%2)").arg(base).arg(i); }
constexpr int kRowHeight = 26;
} // namespace

PagedList::PagedList(const ListConfig& config, QWidget* parent) : QWidget(parent), m_cfg(config) {
    // Columns are held to 1..10; every later index into m_cells relies on this count.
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
    // Grid columns: 0 is the check box, 1..n the data columns, then op1 and op2; with n = 9 the
    // links sit in columns 10 and 11 and the header spans 12.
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
    // Captions are the header's whitespace-separated words; the first n head data columns and
    // every word after them is placed over the two link columns.
    const QStringList captions = m_cfg.header.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    m_captionTexts = captions;
    for (int c = 0; c < captions.size(); ++c) {
        auto* cap = new QLabel(captions.at(c), gridHost);
        cap->setObjectName(indexed(QStringLiteral("labHead"), c));
        cap->setContentsMargins(4, 0, 4, 0);
        QFont f = cap->font();
        f.setBold(true);
        cap->setFont(f);
        m_captions.push_back(cap);
        if (c < n) {
            // A column's caption sorts by it.
            grid->addWidget(cap, 0, firstCol + c);
            cap->setCursor(Qt::PointingHandCursor);
            // Caption 0 restores the list's own order (see SortBy).
            cap->setToolTip(c == 0 ? QStringLiteral("按原来的顺序排列") : QStringLiteral("按此列排序，再点一次反向排序"));
            // The filter catches the click, and eventFilter maps the caption back to its column.
            cap->installEventFilter(this);
        } else {
            grid->addWidget(cap, 0, op1Col, 1, 2);
        }
    }

    m_cells.resize(size_t(n));
    // All kMaxRows rows are built here once; setPageSize only shows or hides their labels.
    for (int i = 0; i < kMaxRows; ++i) {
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
            // The ignored horizontal policy lets the column stretch set the width, so long text is
            // elided instead of widening the grid.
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
            // op and i are captured by value, so each link reports its own operation and row on
            // the page.
            connect(link, &LinkLabel::clicked, this, [this, op, i] { operationClicked(op, i); });
            (op == 1 ? m_op1 : m_op2).push_back(link);
        }
    }
    grid->setColumnMinimumWidth(chkCol, 24);
    grid->setColumnMinimumWidth(op1Col, 48);
    grid->setColumnMinimumWidth(op2Col, 48);
    for (int a = 0; a < n; ++a) {
        // Columns past the configured stretches get 3, except the first, which gets 1.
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
    m_labTotal = new QLabel(this);
    m_labTotal->setObjectName(QStringLiteral("labTotal"));
    footer->addWidget(m_labTotal);
    footer->addSpacing(20);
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
    auto* goLabel = new QLabel(QStringLiteral("第"), this);
    m_txtPage = new QLineEdit(this);
    m_txtPage->setObjectName(QStringLiteral("txtPage"));
    // Input is held to 1..999999; showPage clamps the page to the real range.
    m_txtPage->setValidator(new QIntValidator(1, 999999, m_txtPage));
    m_txtPage->setFixedWidth(48);
    m_txtPage->setAlignment(Qt::AlignCenter);
    auto* pageLabel = new QLabel(QStringLiteral("页"), this);
    m_go = new LinkLabel(QStringLiteral("跳转"), this);
    m_go->setObjectName(QStringLiteral("labGo"));
    m_go->setTextColor(kLinkColor);
    footer->addWidget(goLabel);
    footer->addWidget(m_txtPage);
    footer->addWidget(pageLabel);
    footer->addSpacing(4);
    footer->addWidget(m_go);
    outer->addLayout(footer);
    m_footer = footer;
    outer->addStretch(1);

    connect(m_first, &LinkLabel::clicked, this, &PagedList::GoFirstPage);
    connect(m_prev, &LinkLabel::clicked, this, &PagedList::GoPrevPage);
    connect(m_next, &LinkLabel::clicked, this, &PagedList::GoNextPage);
    connect(m_last, &LinkLabel::clicked, this, &PagedList::GoLastPage);
    // A click on the box itself has already toggled it; the label toggles it.
    connect(m_chkAll, &QCheckBox::clicked, this, &PagedList::ApplyCheckAll);
    connect(m_labAll, &LinkLabel::clicked, this, &PagedList::ToggleCheckAll);
    const auto go = [this] {
        // An empty box is ignored instead of being read as page 0.
        if (!m_txtPage->text().trimmed().isEmpty())
            GoToPage(m_txtPage->text().trimmed().toInt());
    };
    connect(m_go, &LinkLabel::clicked, this, go);
    connect(m_txtPage, &QLineEdit::returnPressed, this, go);
    // Ten rows at least, as many more as the height holds (see fitRows): a
    // list grown with its window may shrink back to ten.
    setMinimumHeight(kRowHeight * (kDefaultPageSize + 1) + footer->sizeHint().height() + 2 * outer->spacing());
    setPageSize(kDefaultPageSize);

    setChecksEnabled(m_cfg.checks);
    // The first render is of an empty list: page 0 of 0, with every box and link hidden.
    RenderList(WorkingList());
}

void PagedList::setOperations(const QString& op1, const QString& op2) {
    m_cfg.op1 = op1;
    m_cfg.op2 = op2;
}

void PagedList::setChecksEnabled(bool on) {
    m_cfg.checks = on;
    m_checkFooter->setVisible(on);
    // Turning checks off also unchecks and hides every row box; with checks on, finish shows the
    // boxes of filled rows.
    if (!on)
        for (QCheckBox* b : m_chk) {
            b->setChecked(false);
            b->setVisible(false);
        }
}

QLabel* PagedList::cellLabel(int array, int index) const {
    // array is 1-based like the lab1..labN names; an index out of range gives null.
    if (array < 1 || array > m_cfg.columns || index < 0 || index >= kMaxRows)
        return nullptr;
    return m_cells[size_t(array - 1)][size_t(index)];
}

LinkLabel* PagedList::opLabel(int op, int index) const {
    if (index < 0 || index >= kMaxRows)
        return nullptr;
    // Any op other than 1 reads the second link.
    return op == 1 ? m_op1[size_t(index)] : m_op2[size_t(index)];
}

QCheckBox* PagedList::rowCheck(int index) const {
    return index >= 0 && index < kMaxRows ? m_chk[size_t(index)] : nullptr;
}

QList<qsizetype> PagedList::checkedRows() const {
    QList<qsizetype> rows;
    // Empty when checks are off or nothing is shown (page 0).
    if (!m_cfg.checks || m_page == 0)
        return rows;
    for (int i = 0; i < m_pageSize; ++i) {
        const qsizetype row = pageStart() + i;
        // Box i on the page stands for list row pageStart() + i; hidden boxes and rows past the
        // list's end are skipped.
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
            // Colours go back to black here; setRedColor paints them again after fill.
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

// Column 0 always shows the running number start + i + 1 over the whole list (page 2 of 10 rows
// shows 11..20); the other columns come from m_list.cell.
void PagedList::fill(qsizetype start, qsizetype count) {
    for (qsizetype i = 0; i < count && i < m_pageSize; ++i) {
        m_cells[0][size_t(i)]->setText(QString::number(start + i + 1));
        for (int c = 1; c < m_cfg.columns; ++c) {
            const QString text = m_list.cell(start + i, c);
            static_cast<ElidedLabel*>(m_cells[size_t(c)][size_t(i)])->setCellText(text);
        }
    }
}

void PagedList::finish() {
    for (int i = 0; i < kMaxRows; ++i) {
        // A row counts as filled when its number cell has text; clear leaves every unused row
        // empty.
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

// The on flags guard the Go* slots, since the links stay clickable; colour and cursor only show
// the state.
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
        // Each rule recolours its whole column by exact text match, hidden and empty rows
        // included.
        for (QLabel* lab : m_cells[size_t(rule.array - 1)])
            setLabelColor(lab, lab->text() == rule.value ? kRedColor : QColor(Qt::black));
    }
}

void PagedList::afterPage() {
    setRedColor();
    Q_EMIT pageShown();
}

// ---- paging operations ------------------------------------------------------

void PagedList::showPage(int page) {
    const qsizetype rows = m_list.count();
    // Ceiling division: 25 rows at 10 per page give 3 pages, the page is clamped to 1..3, and an
    // empty list gives page 0 of 0.
    m_pageCount = int((rows + m_pageSize - 1) / m_pageSize);
    m_page = rows ? std::clamp(page, 1, m_pageCount) : 0;
    clear();
    if (m_page > 0) {
        const qsizetype start = pageStart();
        // The last page may be short: with 25 rows page 3 starts at 20 and fills 5.
        fill(start, qMin<qsizetype>(rows - start, m_pageSize));
    }
    finish();
    m_labPage->setText(QStringLiteral("%1/%2").arg(m_page).arg(m_pageCount));
    m_labTotal->setText(QStringLiteral("共 %1 条").arg(rows));
    m_txtPage->setText(m_page > 0 ? QString::number(m_page) : QString());
    // First and previous are live past page 1, next and last before the last page; on page 0 all
    // are off.
    const bool back = m_page > 1, on = m_page < m_pageCount;
    setLinks(back, back, on, on);
    afterPage();
}

void PagedList::applyOrder() {
    // m_rendered keeps the list as given and m_list is the view shown, reordered only when a
    // column above 0 is the sort column.
    m_list = m_sortColumn > 0 ? reordered(m_rendered, sortedRows(m_rendered, m_sortColumn, m_sortOrder)) : m_rendered;
    showCaptions();
}

void PagedList::showCaptions() {
    for (int c = 0; c < int(m_captions.size()); ++c) {
        QString text = m_captionTexts.at(c);
        // m_sortColumn -1 marks no caption.
        if (c == m_sortColumn)
            text += m_sortOrder == Qt::AscendingOrder ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        m_captions[size_t(c)]->setText(text);
    }
}

void PagedList::RenderList(const WorkingList& list) {
    m_rendered = list;
    // 0 means no row is selected; operationClicked stores row + 1.
    m_selected = 0;
    applyOrder(); // a list sorted stays sorted by the same column
    showPage(1);
}

void PagedList::GoToPage(int page) {
    showPage(page);
}

void PagedList::SortBy(int column) {
    // Only data captions sort; column 0, the running number, restores the given order.
    if (column < 0 || column >= m_cfg.columns)
        return;
    if (column == 0) {
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
    } else if (column == m_sortColumn) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    m_selected = 0;
    applyOrder();
    showPage(1);
}

void PagedList::setPageSize(int rows) {
    rows = std::clamp(rows, 1, int(kMaxRows));
    // Keeps the current page's first record in view: if pageStart() is 20 and the new size 15,
    // page 20 / 15 + 1 = 2 is shown, which holds row 20.
    const qsizetype first = pageStart();
    m_pageSize = rows;
    for (int i = 0; i < kMaxRows; ++i)
        for (auto& array : m_cells)
            array[size_t(i)]->setVisible(i < rows);
    showPage(int(first / rows) + 1);
}

void PagedList::fitRows() {
    if (!isVisible())
        return; // a list not shown keeps its rows: it has no height of its own yet
    const QMargins m = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // Height left for rows after margins, header row, footer and two spacings: 400 px with no
    // margins, a 30 px footer and spacing 4 leave 400 - 26 - 30 - 8 = 336, that is 12 rows before
    // the clamp to kDefaultPageSize..kMaxRows.
    const int room = height() - m.top() - m.bottom() - kRowHeight - m_footer->sizeHint().height() - 2 * spacing;
    const int rows = std::clamp(room / kRowHeight, int(kDefaultPageSize), int(kMaxRows));
    if (rows != m_pageSize)
        setPageSize(rows);
}

void PagedList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRows();
}

void PagedList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitRows();
}

bool PagedList::eventFilter(QObject* watched, QEvent* event) {
    // A caption sorts on release of the left button, and the event is then consumed.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto at = std::find(m_captions.begin(), m_captions.end(), watched);
        if (at != m_captions.end()) {
            SortBy(int(at - m_captions.begin()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PagedList::GoFirstPage() {
    if (m_firstOn)
        showPage(1);
}

void PagedList::GoLastPage() {
    if (m_lastOn)
        showPage(m_pageCount);
}

void PagedList::GoNextPage() {
    if (m_nextOn)
        showPage(m_page + 1);
}

void PagedList::GoPrevPage() {
    if (m_prevOn)
        showPage(m_page - 1);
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
    // Clicks are ignored when nothing is shown or the row lies past the list's end.
    if (m_page == 0 || row >= m_list.count())
        return;
    // m_selected is 1-based, 0 meaning none.
    m_selected = row + 1;
    if (op == 1)
        Q_EMIT operation1(row);
    else
        Q_EMIT operation2(row);
}

} // namespace lists
