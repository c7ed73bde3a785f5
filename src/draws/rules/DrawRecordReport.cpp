/*
 * Turns one project's draw records into rows of printable text and into a workbook.
 * projectRecordRows reads the project's records and checks the whole chain once. For each record
 * it builds eleven cell texts in RecordColumn order, with names in place of expert and operator
 * Ids, plus the record's check result and stored hash. It also counts consistent and inconsistent
 * rows and reads the chain's head. buildDrawRecordWorkbook lays those rows out, each followed by a
 * full-width hash row, and ends with the head and the anchor note; projectChainLines gives the
 * same head text to other printed sheets.
 */
#include "draws/rules/DrawRecordReport.h"

#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRules.h"
#include "rules/Attempt.h"
#include "rules/ReportWorkbooks.h"

#include <cmath>

namespace rules::draws {

namespace {
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
const QString kNameSeparator = QStringLiteral("、");
const QString kReportFont = QStringLiteral("宋体");
constexpr double kBodyFontSize = 10.0;
// Widths in characters; together they fill an A4 landscape page between
// 1 cm margins.
constexpr double kWidths[kRecordColumns] = {8, 10, 7, 10, 20, 20, 8, 19, 13, 7, 18};

// Falls back to the Id itself when the lookup yields an empty or blank name, so the cell is never
// empty for a known Id.
QString nameOf(const data::DataStore& store, const QString& expertId) {
    const QString name = store.expertMsg.lookup(kId, expertId, kName).trimmed();
    return name.isEmpty() ? expertId : name;
}

// Names are joined with the Chinese enumeration comma. An empty list of Ids gives an empty text.
QString namesOf(const data::DataStore& store, const QStringList& ids) {
    QStringList names;
    for (const QString& id : ids)
        names << nameOf(store, id);
    return names.join(kNameSeparator);
}

// A random draw keeps its seats first and its alternates after them; every
// other kind's result is what it seated.
QString resultText(const data::DataStore& store, const DrawRecord& r) {
    // A commitment has no result, only hashes. Its cell shows the first 16 hex digits of the pool
    // hash and of the seed hash.
    if (r.kind == DrawKind::Commit)
        return QStringLiteral("候选名单散列值 %1…；种子散列值 %2…").arg(r.poolHash.left(16), r.seedHash.left(16));
    if (r.kind != DrawKind::Random)
        return namesOf(store, r.result);
    // seats() and alternateIds() split the result at wanted, capped at the result's size. For
    // example, with wanted 3 and five Ids, three names come first and two follow "备选：". The "；"
    // separator is added only when there are seats before it.
    QString text = namesOf(store, r.seats());
    const QStringList alternates = r.alternateIds();
    if (!alternates.isEmpty())
        text +=
            (text.isEmpty() ? QString() : QStringLiteral("；")) + QStringLiteral("备选：") + namesOf(store, alternates);
    return text;
}

// Builds the 类型 cell from the kind's text plus details that depend on the kind. The first case
// that matches wins.
QString kindCell(const DrawRecord& r) {
    const QString kind = kindText(r.kind);
    // A removal or a fill shows its trimmed note after a full-width colon. Without a note, it
    // falls through and may end as the bare kind.
    if ((r.kind == DrawKind::Removal || r.kind == DrawKind::Fill) && !r.note.trimmed().isEmpty())
        return kind + QStringLiteral("：") + r.note.trimmed();
    // A confirmation or a draw left names the draw; a draw left says why.
    if (r.kind == DrawKind::Confirm || r.kind == DrawKind::Discard) {
        // earlier.value(0) is empty when the record names nothing, which leaves the label with no
        // Id after it.
        QString text = kind + QStringLiteral("：抽取记录 ") + r.earlier.value(0);
        if (r.kind == DrawKind::Discard && !r.note.trimmed().isEmpty())
            text += QStringLiteral("（%1）").arg(r.note.trimmed());
        return text;
    }
    // A commitment's note holds the name of the kind it commits to, as commitDraw writes it.
    if (r.kind == DrawKind::Commit)
        return kind + QStringLiteral("：") + r.note;
    // A witnessed draw shows who witnessed it and the value he gave.
    if ((r.kind == DrawKind::Random || r.kind == DrawKind::Roll) && !r.format.isEmpty())
        return kind + QStringLiteral("（监督人%1，公开数值“%2”）")
                          .arg(r.witnessName.isEmpty() ? QStringLiteral("未填") : QStringLiteral("：") + r.witnessName,
                               r.witness);
    return kind;
}

// Only these kinds carry a pool. For the others the 候选人数 cell stays empty instead of showing 0.
bool drawsFromPool(DrawKind k) { return k == DrawKind::Manual || k == DrawKind::Random || k == DrawKind::Roll; }

// This is the same fallback as nameOf, but against the staff table: an account with no name shows
// as itself.
QString operatorName(const data::DataStore& store, const QString& account) {
    const QString name = store.orgUser.lookup(kId, account, kName).trimmed();
    return name.isEmpty() ? account : name;
}

sheets::CellFormat reportFormat() {
    sheets::CellFormat f;
    f.fontName = kReportFont;
    f.fontSize = kBodyFontSize;
    return f;
}

constexpr double kHashFontSize = 8.0;

// A line across the whole page at `row`: 64 hex digits and their label take
// less than half its width, so it never wraps or is cut.
void acrossPage(sheets::Sheet& sheet, int row, const QString& text, const sheets::CellFormat& format) {
    // Merging all columns lets the long hash line use the full page width. Its height is set for a
    // single line, since this format does not wrap.
    const sheets::CellRange across{row, 0, row, kRecordColumns - 1};
    sheet.addMerge(across);
    sheet.setFormat(across, format);
    sheet.setValue(row, 0, text);
    sheet.setRowHeight(row, reports::wrappedRowHeight(1, format.fontSize));
}

// The row's height follows the column whose text needs the most wrapped lines. A missing cell
// reads as an empty text and counts as one line. Each column's character width is scaled before
// wrappedLines measures against it.
double rowHeightFor(const QStringList& cells, double fontSize) {
    int lines = 1;
    for (int c = 0; c < kRecordColumns; ++c)
        lines = qMax(lines, reports::wrappedLines(cells.value(c), kWidths[c] * 7.0 + 5.0, fontSize));
    return reports::wrappedRowHeight(lines, fontSize);
}
} // namespace

// The order must match RecordColumn, because the workbook writes heading c into column c. The list
// is built once, on the first call.
const QStringList& recordHeadings() {
    static const QStringList headings{
        QStringLiteral("记录号"),   QStringLiteral("时间"),     QStringLiteral("操作员"),   QStringLiteral("类型"),
        QStringLiteral("抽取条件"), QStringLiteral("回避规则"), QStringLiteral("候选人数"), QStringLiteral("结果"),
        QStringLiteral("选定"),     QStringLiteral("状态"),     QStringLiteral("核验")};
    return headings;
}

// Each row built by projectRecordRows raises exactly one of the two counts, so the two numbers
// always add up to the record count.
QString ProjectRecords::summary() const {
    return QStringLiteral("共 %1 条记录，一致 %2 条，不一致 %3 条")
        .arg(qsizetype(rows.size()))
        .arg(consistent)
        .arg(inconsistent);
}

ProjectRecords projectRecordRows(const data::DataStore& store, const DrawTarget& target) {
    // checkRecords runs over the whole draw_record table, so each record is judged within the full
    // chain. checksOf then keeps only the results for this project's Ids.
    const std::vector<DrawRecord> records = projectRecords(store, target);
    QStringList ids;
    for (const DrawRecord& r : records)
        ids << r.id;
    const std::vector<RecordCheck> checks = checksOf(checkRecords(store.drawRecord), ids);
    ProjectRecords out;
    out.rows.reserve(records.size());
    for (const DrawRecord& r : records) {
        // This default stays in place when no result carries this Id. If several carry it, the
        // last one wins.
        RecordCheck check{r.id, {}};
        for (const RecordCheck& c : checks)
            if (c.id == r.id)
                check = c;
        RecordRow row;
        row.consistent = check.ok();
        row.cells = QStringList{r.id,
                                r.time,
                                operatorName(store, r.operatorId),
                                kindCell(r),
                                r.conditions,
                                r.avoidance,
                                drawsFromPool(r.kind) ? QString::number(r.pool.size()) : QString(),
                                resultText(store, r),
                                namesOf(store, r.chosen),
                                r.outcome,
                                check.text()};
        row.hash = r.hash;
        // Adds one to whichever counter matches the row's verdict.
        ++(row.consistent ? out.consistent : out.inconsistent);
        out.rows.push_back(std::move(row));
    }
    // The head is read from the same cached table after the rows were built, so it is the chain's
    // end as the cache stood for this report.
    out.head = chainHead(store.drawRecord);
    return out;
}

QString recordHashText(const QString& id, const QString& hash) {
    return QStringLiteral("记录 %1 的散列值：%2").arg(id, hash.isEmpty() ? QStringLiteral("（无）") : hash);
}

QString chainHeadText(const std::optional<ChainHead>& head) {
    if (!head)
        return QStringLiteral("抽取记录链中还没有记录");
    return QStringLiteral("抽取记录链末端：%1  %2").arg(head->id, head->hash);
}

// Reads only the table it is given. own.back() is the project's last record in table order.
reports::ChainLines projectChainLines(const data::CachedTable& records, const DrawTarget& target) {
    const std::vector<DrawRecord> own = projectRecords(records, target);
    reports::ChainLines lines;
    lines.project = own.empty() ? QStringLiteral("本项目没有抽取记录")
                                : QStringLiteral("本项目最后一条抽取记录：%1").arg(own.back().id);
    lines.head = chainHeadText(chainHead(records));
    lines.note = kAnchorNote;
    return lines;
}

Outcome reloadRecords(data::DataStore& store) {
    // Only the draw_record table is caught up; other cached tables are left as they are.
    return attempt([&] {
        store.catchUp({data::tables::drawRecord.name});
        return Outcome::done();
    });
}

// Row 0 holds the title and row 1 the summary. Row kRecordHeadingRow holds the headings. From
// kRecordFirstRow onward, each record takes two rows, and a gap row, the head row and the note row
// follow.
sheets::Workbook buildDrawRecordWorkbook(const QString& projectName, const ProjectRecords& records) {
    sheets::Workbook book;
    sheets::Sheet& sheet = book.addSheet(QStringLiteral("抽取记录"));
    sheets::PageSetup& page = sheet.pageSetup();
    reports::setWideReportPage(page);
    // Repeats the heading row at the top of every printed page.
    page.printTitleRows = sheets::RowSpan{kRecordHeadingRow, kRecordHeadingRow};
    for (int c = 0; c < kRecordColumns; ++c)
        sheet.setColumnWidth(c, kWidths[c]);

    const int last = kRecordColumns - 1;
    sheets::CellFormat title = reportFormat();
    title.fontSize = 14;
    title.bold = true;
    title.hAlign = sheets::HAlign::Center;
    title.vAlign = sheets::VAlign::Center;
    sheet.setValue(0, 0, projectName.trimmed() + QStringLiteral(" 抽取记录"));
    // The title is merged across all columns and centred both ways.
    sheet.setFormat(sheets::CellRange{0, 0, 0, last}, title);
    sheet.addMerge(sheets::CellRange{0, 0, 0, last});
    sheet.setRowHeight(0, 30);

    sheets::CellFormat summary = reportFormat();
    summary.hAlign = sheets::HAlign::Left;
    sheet.setValue(1, 0, records.summary());
    sheet.setFormat(1, 0, summary);

    sheets::CellFormat head = reportFormat();
    head.bold = true;
    head.hAlign = sheets::HAlign::Center;
    head.vAlign = sheets::VAlign::Center;
    head.wrapText = true;
    head.fillColor = QColor(220, 220, 220);
    head.setBorders(sheets::BorderStyle::Thin);
    for (int c = 0; c <= last; ++c) {
        sheet.setValue(kRecordHeadingRow, c, recordHeadings().at(c));
        sheet.setFormat(kRecordHeadingRow, c, head);
    }
    sheet.setRowHeight(kRecordHeadingRow, 20);

    sheets::CellFormat body = reportFormat();
    body.vAlign = sheets::VAlign::Top;
    body.wrapText = true;
    // The "@" format keeps Ids such as 000123 and the times as text, so a spreadsheet does not
    // turn them into numbers.
    body.numberFormat = QStringLiteral("@"); // Ids and times stay texts
    body.setBorders(sheets::BorderStyle::Thin);
    sheets::CellFormat centred = body;
    centred.hAlign = sheets::HAlign::Center;
    sheets::CellFormat problem = body;
    problem.fontColor = QColor(255, 0, 0);
    // A hash row names its record, so it reads right even when a page break
    // falls between the two.
    sheets::CellFormat hash = body;
    hash.fontSize = kHashFontSize;
    hash.wrapText = false;
    hash.hAlign = sheets::HAlign::Left;
    hash.vAlign = sheets::VAlign::Center;
    // Each record takes two rows, which is why recordRowAt steps by 2. For example, the record at
    // index 1 is on row 5 and its hash on row 6.
    int row = kRecordFirstRow;
    for (const RecordRow& r : records.rows) {
        for (int c = 0; c <= last; ++c) {
            sheet.setValue(row, c, r.cells.value(c));
            const bool shortText = c == ColId || c == ColPool || c == ColOutcome;
            // The check cell turns red for an inconsistent record. Id, pool count and outcome are
            // centred, and every other cell uses the plain body format.
            sheet.setFormat(row, c, c == ColCheck && !r.consistent ? problem : shortText ? centred : body);
        }
        sheet.setRowHeight(row, rowHeightFor(r.cells, kBodyFontSize));
        ++row;
        acrossPage(sheet, row, recordHashText(r.cells.value(ColId), r.hash), hash);
        ++row;
    }

    sheets::CellFormat anchor = reportFormat();
    anchor.vAlign = sheets::VAlign::Center;
    anchor.numberFormat = QStringLiteral("@");
    sheets::CellFormat note = anchor;
    note.fontSize = 9;
    note.fontColor = QColor(0x59, 0x59, 0x59);
    // After the last hash row comes one low empty row. With two records, row is 7 here, so the
    // head goes on row 8 and the note on row 9.
    sheet.setRowHeight(row, 8);
    acrossPage(sheet, row + 1, chainHeadText(records.head), anchor);
    acrossPage(sheet, row + 2, kAnchorNote, note);
    return book;
}

} // namespace rules::draws
