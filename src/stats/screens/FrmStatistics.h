#pragma once
// 统计分析: the office's statistics over a date range, in four sections —
// projects and draws per month, each expert's draws and grades (a paged list
// to search and sort), whether the random draws fall as chance predicts, and
// how each account draws — with charts that copy and save as images, and the
// tables printed (the section shown) and exported (every section, with the
// workbook's own charts).

#include "lists/PagedList.h"
#include "stats/rules/Statistics.h"
#include "stats/rules/StatisticsReport.h"
#include "shell/ReportView.h"
#include "shell/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <array>

namespace stats {

class ChartBox;

class FrmStatistics : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmStatistics(shell::Session& session);

    // The figures shown; empty rows before the first computation.
    const rules::stats::Statistics& statistics() const { return m_stats; }

protected:
    void load() override;

private:
    void compute();
    void showMonths();
    void showExperts();
    void showFairness();
    void showOperators();
    void listExperts();
    void runReport(shell::ReportMode mode);

    ChartBox* chartBox(const QString& name, const QString& fileName);
    // A splitter "tab<name>" with the table "tbl<name>" at the left and the
    // chart "chart<name>" at the right.
    QWidget* tableAndChart(const QString& name, const QString& fileName, QTableWidget*& table, ChartBox*& chart);

    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_excel = nullptr;
    QLabel* m_summary = nullptr;
    QTabWidget* m_tabs = nullptr;

    QTableWidget* m_months = nullptr;
    ChartBox* m_monthChart = nullptr;

    QLineEdit* m_search = nullptr;
    QComboBox* m_sort = nullptr;
    QCheckBox* m_descending = nullptr;
    QPushButton* m_searchButton = nullptr;
    lists::PagedList* m_experts = nullptr;

    QLabel* m_fairness = nullptr;
    ChartBox* m_histogram = nullptr;
    QTableWidget* m_flagged = nullptr;
    QTabWidget* m_shareTabs = nullptr;
    std::array<QTableWidget*, 3> m_shares{};
    std::array<ChartBox*, 3> m_shareCharts{};

    QTableWidget* m_operators = nullptr;
    ChartBox* m_operatorChart = nullptr;

    bool m_computed = false;
    rules::stats::Statistics m_stats;
    rules::stats::Table m_expertTable; // every expert, in the order of m_stats.experts
    std::vector<size_t> m_shownExperts; // rows of m_expertTable the list shows, in order
};

} // namespace stats
