#pragma once
// The draw records of one project as the office shows them to an auditor:
// one row of texts per record (names for Ids), each with the result of its
// check and its hash, a count of consistent and inconsistent ones, and the
// workbook that prints and exports them. A printed report also carries the
// chain's head at printing time (see AnchorLog.h), so the paper is an anchor
// of its own: the lines for the project sheet come from here too.

#include "data/DataStore.h"
#include "draws/rules/AnchorLog.h"
#include "draws/rules/DrawPool.h"
#include "rules/Outcome.h"
#include "rules/ReportWorkbooks.h"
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
    QString hash{}; // the record's Hash as the file holds it
};

struct ProjectRecords {
    std::vector<RecordRow> rows{};
    qsizetype consistent = 0;
    qsizetype inconsistent = 0;
    std::optional<ChainHead> head{}; // the chain's last record when the rows were read
    // "共 N 条记录，一致 X 条，不一致 Y 条"
    QString summary() const;
};

// The rows of the records of `target` (projectRecords()) as the cache holds
// them, each with its check out of the whole chain, and the chain's head.
ProjectRecords projectRecordRows(const data::DataStore& store, const DrawTarget& target);

// Reads the records from the file first, so that a record changed behind
// the program's back is checked as it now stands. Failed with the database
// error when they cannot be read; the cache then stays as it was.
Outcome reloadRecords(data::DataStore& store);

// The workbook of the records: a title row with the project name, the
// summary, a heading row repeated on every printed page, then per record a
// row with its long texts wrapped and a row across the page with its full
// hash (recordHashText()); after a gap, the chain's head (chainHeadText())
// and the note on checking it. Landscape, one page wide.
sheets::Workbook buildDrawRecordWorkbook(const QString& projectName, const ProjectRecords& records);

// The first row of the records in that workbook (0-based), and the heading row.
inline constexpr int kRecordHeadingRow = 2;
inline constexpr int kRecordFirstRow = 3;
// The row of the record at `index` (from 0) in that workbook; its hash is on
// the row below.
inline constexpr int recordRowAt(int index) { return kRecordFirstRow + 2 * index; }

// A record's hash as printed: "记录 000123 的散列值：<64 hex>".
QString recordHashText(const QString& id, const QString& hash);
// The chain's head as printed, "抽取记录链末端：000130  <64 hex>", or that
// the chain holds no record yet.
QString chainHeadText(const std::optional<ChainHead>& head);
// How a reader holds the printed Ids and hashes to the file.
inline const QString kAnchorNote = QStringLiteral("（可用 quorva-admin verify-draws --anchors 核对）");
// The lines the project sheet prints below its experts: the last record of
// the project of `target` ("本项目最后一条抽取记录：000123", or
// "本项目没有抽取记录"), the chain's head in `records` and the note. Read
// them when printing, so the head is the one at printing time.
reports::ChainLines projectChainLines(const data::CachedTable& records, const DrawTarget& target);

} // namespace rules::draws
