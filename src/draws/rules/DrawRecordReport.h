#pragma once
// The draw records of one project as the office shows them to an auditor:
// one row of texts per record (names for Ids), each with the result of its
// check, a count of consistent and inconsistent ones, and the workbook that
// prints and exports them.

#include "data/DataStore.h"
#include "draws/rules/DrawPool.h"
#include "rules/Outcome.h"
#include "sheets/Workbook.h"

#include <QStringList>
#include <vector>

namespace rules::draws {

// The columns of a record row, in order.
enum RecordColumn {
    ColId, // 记录号
    ColTime, // 时间
    ColOperator, // 操作员: staff name, else the account
    ColKind, // 类型, with the reason of a removal and the source of a fill
    ColConditions, // 抽取条件
    ColAvoidance, // 回避规则
    ColPool, // 候选人数; empty for records that draw from no pool
    ColResult, // 结果: seats, then "备选：" alternates
    ColChosen, // 选定
    ColOutcome, // 状态: 已确认 / 已放弃
    ColCheck, // 核验: "一致" or what differs
    kRecordColumns
};

// The column headings, in column order.
const QStringList& recordHeadings();

struct RecordRow {
    QStringList cells{}; // kRecordColumns texts
    bool consistent = true;
};

struct ProjectRecords {
    std::vector<RecordRow> rows{};
    qsizetype consistent = 0;
    qsizetype inconsistent = 0;
    // "共 N 条记录，一致 X 条，不一致 Y 条"
    QString summary() const;
};

// The rows of the records of `target` (projectRecords()) as the cache holds
// them, each with its check out of the whole chain.
ProjectRecords projectRecordRows(const data::DataStore& store, const DrawTarget& target);

// Reads the records from the file first, so that a record changed behind
// the program's back is checked as it now stands. Failed with the database
// error when they cannot be read; the cache then stays as it was.
Outcome reloadRecords(data::DataStore& store);

// The workbook of the records: a title row with the project name, the
// summary, a heading row repeated on every printed page, then one row per
// record with its long texts wrapped; landscape, one page wide.
sheets::Workbook buildDrawRecordWorkbook(const QString& projectName, const ProjectRecords& records);

// The first row of the records in that workbook (0-based), and the heading row.
inline constexpr int kRecordHeadingRow = 2;
inline constexpr int kRecordFirstRow = 3;

} // namespace rules::draws
