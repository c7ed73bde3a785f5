#pragma once
// The statistics as tables of texts and figures, shared by the statistics
// screen (its tables and lists) and the workbook it prints and exports: one
// sheet per section, the tables at the left and native charts beside them.

#include "stats/rules/Statistics.h"
#include "sheets/Workbook.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace rules::stats {

// The sections of the screen and the sheets of the workbook, in order.
enum class Section { Months, Experts, Fairness, Operators };
inline constexpr int kSectionCount = 4;
// "按月", "按专家", "公平性", "操作员": the tab captions and sheet names.
QString sectionName(Section section);

// One cell: the text shown and, for a figure, its value (what sorting and the
// workbook's charts use).
struct TableCell {
    QString text{};
    std::optional<double> value{};
};

struct TableRow {
    std::vector<TableCell> cells{};
    bool marked = false; // beyond chance, or an account far above the others
};

struct Table {
    QString title{};
    QStringList headings{};
    std::vector<TableRow> rows{};
};

// "2026-01-01 至 2026-12-31".
QString rangeText(const Range& range);
// "随机抽取 12 次，中选 40 人次；超出偶然范围（千分之一）的专家 1 人".
QString fairnessSummary(const Fairness& fairness);

// The tables. Figures keep their value; shares show as "12.5%", chances
// below 0.0001 as "<0.0001".
Table monthTable(const std::vector<MonthRow>& months);
// Id, name, then the expert's figures.
Table expertTable(const std::vector<ExpertRow>& experts);
Table histogramTable(const std::vector<HistogramBin>& bins);
// The experts beyond chance (or any list of fairness rows).
Table fairnessTable(const std::vector<FairnessRow>& experts);
// `kind` names the first column: "专家类别", "参评专业" or "省份".
Table shareTable(const QString& kind, const std::vector<ShareRow>& shares);
Table operatorTable(const std::vector<OperatorRow>& operators);

// The columns of the expert table that hold words (the name and the removal
// reasons), of a share table that hold the register share and the seat share
// (as the share charts draw them), and of the operator table that hold the
// draws and the redraws.
inline constexpr int kExpertNameColumn = 1;
inline constexpr int kExpertReasonsColumn = 5;
inline constexpr int kShareRegisterColumn = 2;
inline constexpr int kShareSeatColumn = 4;
inline constexpr int kOperatorDrawsColumn = 3;
inline constexpr int kOperatorRedrawsColumn = 5;

// The workbook of every section, each on its sheet, with a title row, the
// range and landscape pages one wide.
sheets::Workbook buildStatisticsWorkbook(const Statistics& statistics);
// The tables of one section alone, without charts and the room they take
// (the print preview prints its first sheet).
sheets::Workbook buildSectionWorkbook(const Statistics& statistics, Section section);

} // namespace rules::stats
