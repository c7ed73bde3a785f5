/*
 * The statistics screen: a period, a compute button and four tabs, each showing one section of the
 * computed statistics as tables and charts. compute checks the period, fills m_stats inside the
 * busy wrapper and calls the four show methods. Those methods build tables with the shared
 * rules::stats builders and draw Qt charts from the same cells. The expert tab lists rows of
 * m_expertTable through a search filter and a sort, and keeps the shown order in m_shownExperts,
 * which the print preview reuses. runReport previews the current tab's section alone or exports
 * the whole workbook, and refuses both until compute has succeeded.
 */
#include "stats/screens/FrmStatistics.h"

#include "data/Like.h"
#include "shell/Controls.h"
#include "stats/screens/ChartBox.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineSeries>
#include <QScrollBar>
#include <QSplitter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace stats {

namespace {

using rules::stats::Section;
using rules::stats::Table;

// Background and text colours of marked rows.
const QColor kMarkedBack{255, 228, 228};
const QColor kMarkedText{255, 0, 0};
// Categories a share chart shows at most: the largest by register share.
constexpr int kShareChartCategories = 15;

// A cell that sorts by its figure when it has one.
class FigureItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // Cells compare by value only when both carry a figure. Otherwise, such as a figure against an
    // empty grade cell, the base class compares their texts.
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant a = data(Qt::UserRole);
        const QVariant b = other.data(Qt::UserRole);
        if (a.isValid() && b.isValid())
            return a.toDouble() < b.toDouble();
        return QTableWidgetItem::operator<(other);
    }
};

// Read-only tables that select whole rows and show no row numbers.
QTableWidget* namedTable(const QString& name, QWidget* parent) {
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setAlternatingRowColors(true);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->horizontalHeader()->setHighlightSections(false);
    return t;
}

// Shows a statistics table: figures right-aligned and sorting by value,
// marked rows in red.
void fillTable(QTableWidget* widget, const Table& table) {
    // Sorting is off while items go in, because a sorting QTableWidget moves rows as items are
    // set, and later items would land in the wrong rows.
    widget->setSortingEnabled(false);
    // Clears all items left from the previous fill.
    widget->clear();
    widget->setColumnCount(int(table.headings.size()));
    widget->setHorizontalHeaderLabels(table.headings);
    widget->setRowCount(int(table.rows.size()));
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const rules::stats::TableRow& row = table.rows[size_t(r)];
        for (int c = 0; c < int(row.cells.size()); ++c) {
            const rules::stats::TableCell& cell = row.cells[size_t(c)];
            auto* item = new FigureItem(cell.text);
            if (cell.value) {
                item->setData(Qt::UserRole, *cell.value);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (row.marked) {
                item->setBackground(kMarkedBack);
                item->setForeground(kMarkedText);
            }
            widget->setItem(r, c, item);
        }
    }
    widget->resizeColumnsToContents();
    // Some air around the texts, and the whole table wide enough to be read
    // beside its chart.
    int width = 2 * widget->frameWidth() + widget->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < widget->columnCount(); ++c) {
        widget->setColumnWidth(c, widget->columnWidth(c) + 12);
        width += widget->columnWidth(c);
    }
    // The minimum width is the full width of all columns plus frame and scroll bar, capped at 560;
    // past that the table scrolls.
    widget->setMinimumWidth(std::min(width, 560));
    widget->setSortingEnabled(true);
    // Indicator -1 leaves rows in the table's own order until the user clicks a heading.
    widget->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

QChart* newChart(const QString& title) {
    auto* chart = new QChart();
    chart->setTitle(title);
    QFont font = chart->titleFont();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    font.setBold(true);
    chart->setTitleFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // With no animation, a chart shows its final bars as soon as it is set.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// A round step (1, 2 or 5 times a power of ten) of at least `least`.
double roundStep(double least) {
    // The floor of the log picks the power of ten at or below `least`; zero or a negative value is
    // first raised to 1e-9. For example, 3.7 gives power 1 and step 5, and 0.012 gives power 0.01
    // and step 0.02. For 7, the candidates 1, 2 and 5 all fall short, giving 10.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(least, 1e-9))));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= least)
            return m * power;
    return 10 * power;
}

// The figures' ticks at a round step, as many as the plot's height has room
// for (eight at the most), whatever room the window leaves the chart, and the
// axis up to the first tick at or above the highest figure: a short chart
// shows fewer labels instead of labels cut to "…".
constexpr double kPerTick = 24; // pixels between two labels at the least
constexpr double kMostTicks = 8;
void fitTicks(QChart* chart, QValueAxis* y, bool whole) {
    // The highest figure is read once, from the axis as addBarAxes left it, so each refit starts
    // from that value and not from a max already raised to a tick.
    const double top = y->max();
    y->setTickType(QValueAxis::TicksDynamic);
    // Ticks start at 0 so they fall on multiples of the step.
    y->setTickAnchor(0);
    auto fit = [y, whole, top](const QRectF& plot) {
        // Example: top 37 on a 200-pixel plot gives room floor(200/24) = 8, step roundStep(4.625)
        // = 5, and axis max ceil(7.4) × 5 = 40.
        const double room = std::clamp(std::floor(plot.height() / kPerTick), 1.0, kMostTicks);
        double step = roundStep(top / room);
        // Count axes step by at least 1: top 3 over eight ticks would otherwise step by 0.5.
        if (whole)
            step = std::max(step, 1.0);
        y->setTickInterval(step);
        // The 1e-9 keeps an exact multiple where it is: top 40 with step 5 gives 40, not 45.
        y->setMax(std::ceil(top / step - 1e-9) * step);
    };
    // A first fit against a 120-pixel plot (five ticks) is made before the chart has been laid
    // out. The connection then refits on every change of the plot area, and ends with the axis.
    fit(QRectF(0, 0, 0, 5 * kPerTick));
    QObject::connect(chart, &QChart::plotAreaChanged, y, fit);
}

// Axes of a bar chart: the categories below (turned when there are many or
// they are long), the figures at the left from 0 up to a round number above
// `top`.
void addBarAxes(QChart* chart, const QStringList& categories, double top, bool whole,
                const QList<QAbstractSeries*>& series) {
    auto* x = new QBarCategoryAxis();
    x->append(categories);
    // The longest label, together with the label count, decides whether labels are turned.
    qsizetype longest = 0;
    for (const QString& c : categories)
        longest = std::max(longest, c.size());
    // Labels are turned when they would crowd each other, and never cut short.
    x->setTruncateLabels(false);
    // Twelve month labels of seven characters give 84 and turn; four labels of three characters
    // give 12 and stay level.
    if (double(categories.size()) * double(longest) > 30)
        x->setLabelsAngle(-90);
    auto* y = new QValueAxis();
    // Leaves 8% headroom above the highest bar; an all-zero chart still gets a range of 0 to 1.
    y->setRange(0, top > 0 ? top * 1.08 : 1);
    y->applyNiceNumbers();
    if (whole) {
        y->setLabelFormat(QStringLiteral("%d"));
        // Count axes reach at least 5, so a chart of ones and twos still has several ticks.
        if (y->max() < 5)
            y->setRange(0, 5);
    } else {
        // Percent axes, whose values are already multiplied by 100, reach at least 10, and nice
        // numbers are applied again after raising the top.
        y->setRange(0, std::max(y->max(), 10.0));
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%.0f%%"));
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Ticks are fitted once both axes are in the chart, and the series attach only to axes the
    // chart already holds.
    fitTicks(chart, y, whole);
    for (QAbstractSeries* s : series) {
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

// A bar chart of columns `columns` of `table`, labelled by `labelColumn`.
QChart* barChart(const QString& title, const Table& table, int labelColumn, const QList<int>& columns) {
    QChart* chart = newChart(title);
    auto* bars = new QBarSeries();
    QStringList categories;
    for (const rules::stats::TableRow& r : table.rows)
        categories << r.cells.at(size_t(labelColumn)).text;
    double top = 0;
    for (int c : columns) {
        auto* set = new QBarSet(table.headings.value(c));
        for (const rules::stats::TableRow& r : table.rows) {
            // A cell without a value plots as 0.
            const double v = r.cells.at(size_t(c)).value.value_or(0);
            *set << v;
            top = std::max(top, v);
        }
        bars->append(set);
    }
    // barChart is used only for counts, so the axis uses whole numbers.
    addBarAxes(chart, categories, top, true, {bars});
    return chart;
}

} // namespace

FrmStatistics::FrmStatistics(shell::Session& s) : Screen(s, QStringLiteral("frmStatistics")) {
    setTitle(QStringLiteral("统计分析"));

    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    auto* labFrom = shell::namedLabel(QStringLiteral("labFrom"), QStringLiteral("统计期间："), this);
    m_from = shell::namedDate(QStringLiteral("dtpFrom"), this);
    auto* labTo = shell::namedLabel(QStringLiteral("labTo"), QStringLiteral("至"), this);
    m_to = shell::namedDate(QStringLiteral("dtpTo"), this);
    m_compute = shell::namedButton(QStringLiteral("cmdCompute"), QStringLiteral("统计"), this);
    m_compute->setDefault(true);
    m_summary = shell::namedLabel(QStringLiteral("labSummary"), QString(), this);
    m_preview = shell::namedButton(QStringLiteral("cmdPreview"), QStringLiteral("打印预览"), this);
    m_excel = shell::namedButton(QStringLiteral("cmdExcel"), QStringLiteral("导出Excel"), this);
    for (QPushButton* b : {m_compute, m_preview, m_excel})
        b->setMinimumWidth(90);
    top->addWidget(labFrom);
    top->addWidget(m_from);
    top->addWidget(labTo);
    top->addWidget(m_to);
    top->addSpacing(8);
    top->addWidget(m_compute);
    top->addSpacing(12);
    top->addWidget(m_summary, 1);
    top->addWidget(m_preview);
    top->addWidget(m_excel);
    body()->addLayout(top);
    body()->addSpacing(6);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabSections"));
    body()->addWidget(m_tabs, 1);

    // 按月
    QWidget* months = tableAndChart(QStringLiteral("Months"), QStringLiteral("按月统计.png"), m_months, m_monthChart);
    m_tabs->addTab(months, rules::stats::sectionName(Section::Months));

    // 按专家
    auto* experts = new QWidget(m_tabs);
    experts->setObjectName(QStringLiteral("tabExperts"));
    auto* expertLayout = new QVBoxLayout(experts);
    auto* filter = new QHBoxLayout();
    filter->setSpacing(8);
    m_search = shell::namedEdit(QStringLiteral("txtSearch"), experts);
    m_search->setMaximumWidth(240);
    m_sort = shell::namedChoice(QStringLiteral("cboSort"), experts);
    m_descending = new QCheckBox(QStringLiteral("降序"), experts);
    m_descending->setObjectName(QStringLiteral("chkDescending"));
    m_searchButton = shell::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("检索"), experts);
    filter->addWidget(shell::namedLabel(QStringLiteral("labSearch"), QStringLiteral("专家姓名或编号："), experts));
    filter->addWidget(m_search, 1);
    filter->addSpacing(12);
    filter->addWidget(shell::namedLabel(QStringLiteral("labSort"), QStringLiteral("排序："), experts));
    filter->addWidget(m_sort);
    filter->addWidget(m_descending);
    filter->addSpacing(12);
    filter->addWidget(m_searchButton);
    filter->addStretch(1);
    expertLayout->addLayout(filter);
    // The list's first column comes ahead of the expert table's nine columns, giving ten in all.
    lists::ListConfig cfg;
    cfg.columns = 10;
    cfg.header = QStringLiteral("序号 编号 姓名 被抽中 入选 被删除 删除原因 评价次数 平均评价 最近抽中");
    cfg.stretch = {2, 3, 3, 2, 2, 2, 7, 2, 3, 3};
    m_experts = new lists::PagedList(cfg, experts);
    m_experts->setObjectName(QStringLiteral("lstExperts"));
    expertLayout->addWidget(m_experts);
    expertLayout->addStretch(1);
    m_tabs->addTab(experts, rules::stats::sectionName(Section::Experts));
    // The sort choices are the expert table's headings, so the chosen index is also a column index
    // into m_expertTable's cells.
    shell::fillChoice(m_sort, rules::stats::expertTable({}).headings);

    // 公平性
    auto* fairness = new QWidget(m_tabs);
    fairness->setObjectName(QStringLiteral("tabFairness"));
    auto* fairLayout = new QVBoxLayout(fairness);
    m_fairness = shell::namedLabel(QStringLiteral("labFairness"), QString(), fairness);
    m_fairness->setWordWrap(true);
    fairLayout->addWidget(m_fairness);
    // A vertical splitter: the histogram beside the flagged list above, and the three share tabs
    // below.
    auto* fairSplit = new QSplitter(Qt::Vertical, fairness);
    auto* upper = new QSplitter(Qt::Horizontal, fairSplit);
    m_histogram = chartBox(QStringLiteral("chartHistogram"), QStringLiteral("中选次数分布.png"));
    upper->addWidget(m_histogram);
    auto* flaggedBox = new QWidget(upper);
    auto* flaggedLayout = new QVBoxLayout(flaggedBox);
    flaggedLayout->setContentsMargins(0, 0, 0, 0);
    flaggedLayout->addWidget(shell::namedLabel(QStringLiteral("labFlagged"),
                                               QStringLiteral("超出偶然范围（千分之一）的专家："), flaggedBox));
    m_flagged = namedTable(QStringLiteral("tblFlagged"), flaggedBox);
    flaggedLayout->addWidget(m_flagged, 1);
    // Each expert is weighed on his own: among thousands drawn fairly, about
    // one in a thousand lands here all the same.
    auto* caution = shell::namedLabel(
        QStringLiteral("labFlaggedNote"),
        QStringLiteral("每位专家单独检验：即使抽取完全公平，每千名专家中也约有一人列入此表；列入只说明值得核查。"),
        flaggedBox);
    caution->setWordWrap(true);
    caution->setStyleSheet(QStringLiteral("color: #606060;"));
    flaggedLayout->addWidget(caution);
    upper->addWidget(flaggedBox);
    // The histogram takes three parts of the width to the flagged list's two.
    upper->setStretchFactor(0, 3);
    upper->setStretchFactor(1, 2);
    m_shareTabs = new QTabWidget(fairSplit);
    m_shareTabs->setObjectName(QStringLiteral("tabShares"));
    const QString kinds[] = {QStringLiteral("专家类别"), QStringLiteral("参评专业"), QStringLiteral("省份")};
    const QString shareNames[] = {QStringLiteral("Category"), QStringLiteral("Specialty"), QStringLiteral("Province")};
    // Object names come from shareNames (tblCategory, chartCategory and so on); captions and image
    // file names come from kinds.
    for (int k = 0; k < 3; ++k)
        m_shareTabs->addTab(tableAndChart(shareNames[k], QStringLiteral("按") + kinds[k] + QStringLiteral(".png"),
                                          m_shares[size_t(k)], m_shareCharts[size_t(k)]),
                            QStringLiteral("按") + kinds[k]);
    fairSplit->addWidget(upper);
    fairSplit->addWidget(m_shareTabs);
    fairLayout->addWidget(fairSplit, 1);
    m_tabs->addTab(fairness, rules::stats::sectionName(Section::Fairness));

    // 操作员
    QWidget* operators =
        tableAndChart(QStringLiteral("Operators"), QStringLiteral("操作员统计.png"), m_operators, m_operatorChart);
    m_tabs->addTab(operators, rules::stats::sectionName(Section::Operators));

    connect(m_compute, &QPushButton::clicked, this, &FrmStatistics::compute);
    connect(m_searchButton, &QPushButton::clicked, this, &FrmStatistics::listExperts);
    // Enter in the search box takes the same path as clicking the button.
    connect(m_search, &QLineEdit::returnPressed, m_searchButton, &QPushButton::click);
    // Changing the sort column or the direction re-lists at once, without the search button.
    connect(m_sort, &QComboBox::currentIndexChanged, this, &FrmStatistics::listExperts);
    connect(m_descending, &QCheckBox::toggled, this, &FrmStatistics::listExperts);
    connect(m_preview, &QPushButton::clicked, this, [this] { runReport(shell::ReportMode::Preview); });
    connect(m_excel, &QPushButton::clicked, this, [this] { runReport(shell::ReportMode::Export); });

    // The tabs are first drawn from the empty m_stats, so each shows its headings and an empty
    // chart before any computation.
    showMonths();
    showExperts();
    showFairness();
    showOperators();
}

// The box is parented to the screen; adding it to a splitter re-parents it.
ChartBox* FrmStatistics::chartBox(const QString& name, const QString& fileName) {
    auto* box = new ChartBox(prompter(), fileName, this);
    box->setObjectName(name);
    return box;
}

// Returns the splitter that holds both widgets; the new table and chart come back through the
// reference parameters, which the constructor points at its members.
QWidget* FrmStatistics::tableAndChart(const QString& name, const QString& fileName, QTableWidget*& table,
                                      ChartBox*& chart) {
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("tab") + name);
    table = namedTable(QStringLiteral("tbl") + name, split);
    chart = chartBox(QStringLiteral("chart") + name, fileName);
    split->addWidget(table);
    split->addWidget(chart);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    return split;
}

// Only sets the default period; nothing is computed until the user clicks the compute button.
void FrmStatistics::load() {
    const rules::stats::Range range = rules::stats::defaultRange();
    m_from->setDate(range.from);
    m_to->setDate(range.to);
    m_summary->setText(QStringLiteral("请选择统计期间，然后单击“统计”。"));
}

void FrmStatistics::compute() {
    const rules::stats::Range range{m_from->date(), m_to->date()};
    // An invalid period is reported and focus returns to the start date; earlier results stay
    // shown.
    if (const QString problem = rules::stats::rangeProblem(range); !problem.isEmpty()) {
        prompter().information(problem);
        m_from->setFocus();
        return;
    }
    // The figures come from the caches, which the main window keeps in line
    // with what other programs save: reading a large register and its draw
    // records anew at every click would cost seconds.
    rules::stats::Statistics computed;
    // When busy returns false, m_stats and the tabs keep the previous results.
    if (!busy([&] { computed = rules::stats::compute(store(), range); }))
        return;
    m_stats = std::move(computed);
    // From here on, printing, export and the fairness summary text are available.
    m_computed = true;
    m_summary->setText(QStringLiteral("统计期间：") + rules::stats::rangeText(m_stats.range));
    showMonths();
    showExperts();
    showFairness();
    showOperators();
}

void FrmStatistics::showMonths() {
    const Table t = rules::stats::monthTable(m_stats.months);
    fillTable(m_months, t);
    m_monthChart->setChart(barChart(QStringLiteral("每月项目与抽取"), t, 0, {1, 2, 3, 4, 5}));
}

void FrmStatistics::showExperts() {
    // The full expert table is kept, so listExperts can filter and sort it again without
    // rebuilding it.
    m_expertTable = rules::stats::expertTable(m_stats.experts);
    listExperts();
}

void FrmStatistics::listExperts() {
    // When the filter is off, every row passes; otherwise a row passes when its id or its name
    // matches.
    const data::NameFilter filter(m_search->text().trimmed());
    m_shownExperts.clear();
    for (size_t i = 0; i < m_expertTable.rows.size(); ++i) {
        const auto& cells = m_expertTable.rows[i].cells;
        if (!filter.on() || filter.matches(cells.at(0).text) || filter.matches(cells.at(1).text))
            m_shownExperts.push_back(i);
    }
    // With no selection (-1), rows sort by the first column, the id.
    const size_t column = size_t(std::max(m_sort->currentIndex(), 0));
    const bool descending = m_descending->isChecked();
    // Ids and dates have one fixed form and compare as they stand; names and
    // reasons as the user's language orders them.
    const bool words = column == rules::stats::kExpertNameColumn || column == rules::stats::kExpertReasonsColumn;
    // stable_sort keeps register order among equal keys.
    std::stable_sort(m_shownExperts.begin(), m_shownExperts.end(), [&](size_t a, size_t b) {
        const rules::stats::TableCell& x = m_expertTable.rows[a].cells.at(column);
        const rules::stats::TableCell& y = m_expertTable.rows[b].cells.at(column);
        // Figures by value; a row without one (never graded) comes last either way.
        if (x.value.has_value() != y.value.has_value())
            return x.value.has_value();
        // With descending on, grades 4.5 and 3.0 list 4.5 first. An ungraded expert still follows
        // both, because the value check above does not depend on direction.
        const int order = x.value ? (*x.value < *y.value   ? -1
                                     : *x.value > *y.value ? 1
                                                           : 0)
                          : words ? QString::localeAwareCompare(x.text, y.text)
                                  : x.text.compare(y.text);
        return descending ? order > 0 : order < 0;
    });
    std::vector<QStringList> rows;
    rows.reserve(m_shownExperts.size());
    for (size_t i : m_shownExperts) {
        // The leading cell fills the list's first column ahead of the nine table cells, matching
        // the ten-column header.
        QStringList cells{m_expertTable.rows[i].cells.at(0).text};
        for (const rules::stats::TableCell& c : m_expertTable.rows[i].cells)
            cells << c.text;
        rows.push_back(std::move(cells));
    }
    m_experts->RenderList(lists::WorkingList::of(std::move(rows)));
}

void FrmStatistics::showFairness() {
    const rules::stats::Fairness& f = m_stats.fairness;
    // Before the first computation the summary stays empty rather than showing zeros.
    m_fairness->setText(m_computed ? rules::stats::fairnessSummary(f) : QString());

    QChart* histogram = newChart(QStringLiteral("专家中选次数分布"));
    auto* seen = new QBarSet(QStringLiteral("专家人数"));
    auto* expected = new QLineSeries();
    expected->setName(QStringLiteral("偶然情况下的期望人数"));
    QPen pen(QColor(200, 40, 40));
    pen.setWidthF(2.5);
    expected->setPen(pen);
    expected->setPointsVisible(true);
    QStringList categories;
    double top = 0;
    for (size_t i = 0; i < f.histogram.size(); ++i) {
        const rules::stats::HistogramBin& b = f.histogram[i];
        categories << QString::number(b.seats);
        *seen << double(b.experts);
        // The line's x is the bin index, which matches the bar category positions 0, 1, 2 and so
        // on along the category axis.
        expected->append(double(i), b.expected);
        // The axis top covers both observed and expected counts, so neither the bars nor the line
        // are cut off.
        top = std::max({top, double(b.experts), b.expected});
    }
    auto* bars = new QBarSeries();
    bars->append(seen);
    addBarAxes(histogram, categories, top, true, {bars, expected});
    // The axis title is set afterwards, on the horizontal axis that addBarAxes added.
    if (auto* x = qobject_cast<QBarCategoryAxis*>(histogram->axes(Qt::Horizontal).value(0)))
        x->setTitleText(QStringLiteral("中选次数"));
    m_histogram->setChart(histogram);

    fillTable(m_flagged, rules::stats::fairnessTable(f.flagged));

    const std::vector<rules::stats::ShareRow>* shares[] = {&f.byCategory, &f.bySpecialty, &f.byProvince};
    const QString kinds[] = {QStringLiteral("专家类别"), QStringLiteral("参评专业"), QStringLiteral("省份")};
    for (int k = 0; k < 3; ++k) {
        const Table t = rules::stats::shareTable(kinds[k], *shares[k]);
        fillTable(m_shares[size_t(k)], t);
        // The largest by register share, in the table's order.
        std::vector<size_t> order(t.rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // This applies only with more than 15 categories. A stable sort by register share,
        // descending, keeps the first 15, with ties in table order, and the indices then go back
        // to ascending so the chart follows the table's order. For example, 20 provinces show the
        // 15 with the most registered experts.
        if (order.size() > size_t(kShareChartCategories)) {
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return (*shares[k])[a].registerShare > (*shares[k])[b].registerShare;
            });
            order.resize(size_t(kShareChartCategories));
            std::sort(order.begin(), order.end());
        }
        QChart* chart = newChart(
            kinds[k] + QStringLiteral("：在库比例与中选比例")
            + (t.rows.size() > order.size() ? QStringLiteral("（在库最多的 %1 项）").arg(order.size()) : QString()));
        auto* registerSet = new QBarSet(QStringLiteral("在库比例"));
        auto* seatSet = new QBarSet(QStringLiteral("中选比例"));
        QStringList names;
        double most = 0;
        for (size_t i : order) {
            const rules::stats::ShareRow& r = (*shares[k])[i];
            names << r.name;
            *registerSet << r.registerShare * 100;
            *seatSet << r.seatShare * 100;
            most = std::max({most, r.registerShare * 100, r.seatShare * 100});
        }
        auto* shareBars = new QBarSeries();
        shareBars->append(registerSet);
        shareBars->append(seatSet);
        // false selects a percent axis instead of a count axis.
        addBarAxes(chart, names, most, false, {shareBars});
        m_shareCharts[size_t(k)]->setChart(chart);
    }
}

void FrmStatistics::showOperators() {
    const Table t = rules::stats::operatorTable(m_stats.operators);
    fillTable(m_operators, t);
    // Plots columns 3, 4 and 5 (draws, discards and redraws), labelled by column 1, the user name.
    m_operatorChart->setChart(barChart(QStringLiteral("各账号抽取、放弃与重新抽取"), t, 1,
                                       {rules::stats::kOperatorDrawsColumn, rules::stats::kOperatorDrawsColumn + 1,
                                        rules::stats::kOperatorRedrawsColumn}));
}

void FrmStatistics::runReport(shell::ReportMode mode) {
    if (!m_computed) {
        prompter().information(QStringLiteral("请先选择统计期间并单击“统计”，再打印或导出。"));
        return;
    }
    // Tabs were added in Section order, so the tab index maps straight to a Section; the clamp
    // keeps -1 or any larger index in range.
    const Section section = Section(std::clamp(m_tabs->currentIndex(), 0, rules::stats::kSectionCount - 1));
    if (mode == shell::ReportMode::Preview) {
        // The expert list prints as it is shown: searched and sorted.
        rules::stats::Statistics shown = m_stats;
        if (section == Section::Experts) {
            shown.experts.clear();
            // m_expertTable was built one row per entry of m_stats.experts, so an index into
            // m_shownExperts picks the same expert here.
            for (size_t i : m_shownExperts)
                shown.experts.push_back(m_stats.experts[i]);
        }
        busy([&] {
            shell::RunWorkbookReport(session, mode, QString(), rules::stats::buildSectionWorkbook(shown, section),
                                     QStringLiteral("打印预览 - 统计分析（") + rules::stats::sectionName(section)
                                         + QStringLiteral("）"));
        });
        return;
    }
    // Export writes every section with charts from the unfiltered m_stats; an empty path means the
    // dialog was cancelled.
    const QString path = shell::askExportPath(session, shell::suggestedFileName({QStringLiteral("统计分析")}));
    if (path.isEmpty())
        return;
    busy([&] {
        shell::RunWorkbookReport(session, mode, path, rules::stats::buildStatisticsWorkbook(m_stats),
                                 QStringLiteral("统计分析"));
    });
}

} // namespace stats
