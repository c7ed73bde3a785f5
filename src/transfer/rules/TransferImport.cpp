#include "transfer/rules/TransferImport.h"

#include "data/ValueHelpers.h"
#include "draws/rules/DrawRecord.h"
#include "rules/Validation.h"
#include "sheets/CellRef.h"
#include "sheets/ValueReader.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace rules::transfer {

namespace {

using data::tables::expertMsg;

// expert_msg field positions.
enum Field {
    fId = 0,
    fName,
    fStatus,
    fIsTemp,
    fStar,
    fSex,
    fBirth,
    fArea,
    fProvince,
    fDegree,
    fSchool,
    fGraduate,
    fProfession,
    fCompany,
    fPosition,
    fZhicheng,
    fCongShi,
    fType,
    fResourceType,
    fIndustry,
    fTelephone,
    fTelefax,
    fMobile,
    fEmail,
    fAddress,
    fZip,
    fResume,
    fMainProject,
    fZhuZuo,
    fCreator,
    fRegDate,
    kFieldCount
};

// Columns whose text is taken as it stands (after trimming), by sheet column.
struct Plain {
    int column;
    int field;
};
constexpr Plain kPlain[] = {{2, fBirth},    {5, fSchool},   {6, fGraduate},   {7, fProfession}, {8, fCompany},
                            {9, fPosition}, {11, fCongShi}, {15, fTelephone}, {16, fTelefax},   {17, fMobile}};
// Columns clipped to the field's byte limit.
constexpr Plain kClipped[] = {{18, fEmail},  {19, fAddress},     {20, fZip},
                              {21, fResume}, {22, fMainProject}, {23, fZhuZuo}};

int limitOf(int field) { return expertMsg.fields.at(size_t(field)).byteLimit; }

// The number in a code cell's first two characters: "12 山东" gives 12, a
// number cell "5" gives 5. -1 when they are not a number.
int leadingCode(const QString& cell) {
    const QString two = cell.left(2).trimmed();
    if (two.isEmpty())
        return -1;
    for (QChar c : two)
        if (c < u'0' || c > u'9')
            return -1;
    return two.toInt();
}

} // namespace

ImportStamp importStamp(const QString& operatorName, const QDate& today) {
    return {data::ClipText(operatorName.trimmed(), limitOf(fCreator)),
            data::ClipText(data::storedDate(today), limitOf(fRegDate))};
}

const QStringList& importHeadings() {
    static const QStringList headings{
        QStringLiteral("姓名"),     QStringLiteral("性别"),     QStringLiteral("出生日期"), QStringLiteral("所在省份"),
        QStringLiteral("学历"),     QStringLiteral("毕业院校"), QStringLiteral("毕业时间"), QStringLiteral("所学专业"),
        QStringLiteral("工作单位"), QStringLiteral("职务"),     QStringLiteral("职称"),     QStringLiteral("从事专业"),
        QStringLiteral("专家类别"), QStringLiteral("参评类别"), QStringLiteral("参评专业"), QStringLiteral("电话"),
        QStringLiteral("传真"),     QStringLiteral("手机"),     QStringLiteral("电子邮件"), QStringLiteral("通讯地址"),
        QStringLiteral("邮政编码"), QStringLiteral("工作简历"), QStringLiteral("工程业绩"), QStringLiteral("主要著作")};
    return headings;
}

namespace {

const QString kSheet = QStringLiteral("专家数据导入表");

// A heading as compared: without spaces, full-width forms as half-width.
QString headingKey(const QString& heading) {
    QString key;
    for (QChar c : data::storableText(heading)) {
        if (c.isSpace())
            continue; // ASCII and full-width spaces, line breaks
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0); // （ ） Ａ １ ...
        key += c;
    }
    return key;
}

// "第 3 行 K 列（职称）"
QString cellName(int row, int column) {
    return QStringLiteral("第 %1 行 %2 列（%3）").arg(row).arg(sheets::columnName(column), importHeadings().value(column));
}

// A cell's text as a message shows it: the first 20 characters.
QString shownCell(const QString& text) {
    constexpr int kShown = 20;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("……");
}

} // namespace

QString headingProblem(const QStringList& headings) {
    for (int c = 0; c < kImportColumns; ++c) {
        const QString found = headings.value(c).trimmed();
        if (headingKey(found) == headingKey(importHeadings().at(c)))
            continue;
        return QStringLiteral("%1第 1 行的标题与模板不符：第 %2 列应为“%3”，实际为%4。请使用下载的专家数据导入表。")
            .arg(kSheet, sheets::columnName(c), importHeadings().at(c),
                 found.isEmpty() ? QStringLiteral("空") : QStringLiteral("“%1”").arg(shownCell(found)));
    }
    return {};
}

QString CodeProblem::message() const { return kSheet + line(); }

QString CodeProblem::line() const {
    return QStringLiteral("%1的内容“%2”不是以两位数字代码开头的，请从该列的下拉列表中选择。")
        .arg(cellName(row, column), text);
}

namespace {
// A cell as the import takes it.
QString cleanCell(const QStringList& cells, int column) {
    return column < cells.size() ? data::storableText(cells.at(column)).trimmed() : QString();
}

// The coded columns, left to right.
constexpr int kCoded[] = {3, 4, 10, 12, 13, 14};
// The columns stored as they stand, with their fields: A, B and kPlain.
std::vector<Plain> storedWhole() {
    std::vector<Plain> columns{{0, fName}, {1, fSex}};
    columns.insert(columns.end(), std::begin(kPlain), std::end(kPlain));
    std::sort(columns.begin(), columns.end(), [](const Plain& a, const Plain& b) { return a.column < b.column; });
    return columns;
}
} // namespace

namespace {
// What is wrong with the value of a checked column: sex (B), birth date (C),
// graduation date (G) and mobile number (R), as the expert editor checks
// them; empty when it is fine.
QString valueProblem(int column, const QString& text) {
    switch (column) {
    case 1:
        return rules::sexProblem(text);
    case 2:
        return rules::birthDateProblem(text);
    case 6:
        return rules::pastDateProblem(text);
    case 17:
        return rules::mobileProblem(text);
    default:
        return {};
    }
}
} // namespace

QStringList cellProblems(const QStringList& cells, int sheetRow) {
    static const std::vector<Plain> whole = storedWhole();
    QStringList problems;
    auto next = whole.begin();
    for (int column = 0; column < kImportColumns; ++column) {
        const QString text = cleanCell(cells, column);
        if (text.isEmpty())
            continue;
        if (std::find(std::begin(kCoded), std::end(kCoded), column) != std::end(kCoded)) {
            if (leadingCode(text) < 0)
                problems << CodeProblem{sheetRow, column, text}.line();
            continue;
        }
        while (next != whole.end() && next->column < column)
            ++next;
        if (next == whole.end() || next->column != column)
            continue;
        const int limit = limitOf(next->field);
        const int bytes = data::byteLength(text);
        if (limit > 0 && bytes > limit)
            problems << QStringLiteral("%1的内容“%2”有 %3 个字节，超过了该列 %4 个字节的限制（一个汉字算两个字节）。")
                            .arg(cellName(sheetRow, column), shownCell(text))
                            .arg(bytes)
                            .arg(limit);
        else if (const QString wrong = valueProblem(column, text); !wrong.isEmpty())
            problems << QStringLiteral("%1的内容“%2”%3").arg(cellName(sheetRow, column), shownCell(text), wrong);
    }
    return problems;
}

bool expertRecord(const QStringList& cells, qsizetype number, const ImportStamp& stamp, QStringList& record,
                  int sheetRow, CodeProblem* problem) {
    auto cell = [&](int column) { return cleanCell(cells, column); };

    // A coded cell: its number, `fallback` for an empty cell, -1 for a bad one.
    auto code = [&](int column, int fallback) {
        const QString text = cell(column);
        if (text.isEmpty())
            return fallback;
        return leadingCode(text);
    };

    const int province = code(3, 0);
    const int degree = code(4, 1);
    const int zhicheng = code(10, 1);
    const int type = code(12, 1);
    const int resourceType = code(13, 1);
    const int industry = code(14, 1);
    if (province < 0 || degree < 0 || zhicheng < 0 || type < 0 || resourceType < 0 || industry < 0) {
        // Name the first bad column, left to right.
        if (problem) {
            for (int column : kCoded)
                if (!cell(column).isEmpty() && leadingCode(cell(column)) < 0) {
                    *problem = CodeProblem{sheetRow, column, cell(column)};
                    break;
                }
        }
        return false;
    }

    record = QStringList(kFieldCount, QStringLiteral(" "));
    record[fId] = data::PositionCode(number, 6);
    record[fName] = data::orBlank(cell(0));
    record[fStatus] = QStringLiteral("启用");
    record[fIsTemp] = QStringLiteral("正式");
    record[fStar] = data::starRatings().first();
    record[fSex] = cell(1).isEmpty() ? QStringLiteral("男") : cell(1);
    for (const Plain& p : kPlain)
        record[p.field] = data::orBlank(cell(p.column));
    record[fMobile] = data::orBlank(rules::mobileDigits(cell(17)));
    for (const Plain& p : kClipped)
        record[p.field] = data::ClipText(cell(p.column), limitOf(p.field));

    // Province and area: the province's position; 0 or empty is the first.
    record[fProvince] = province == 0 ? QStringLiteral("01") : data::PositionCode(province, 2);
    const int area = province == 0 ? 1 : data::areaOfProvince(province);
    record[fArea] = area > 0 ? data::PositionCode(area, 2) : QStringLiteral(" ");

    record[fDegree] = data::PositionCode(degree, 2);
    record[fZhicheng] = data::PositionCode(zhicheng, 2);
    record[fType] = data::PositionCode(type, 4);
    record[fResourceType] = data::PositionCode(resourceType, 4);
    record[fIndustry] = data::PositionCode(industry, 4);

    record[fCreator] = stamp.creator.isEmpty() ? QStringLiteral(" ") : stamp.creator;
    record[fRegDate] = stamp.regDate;
    return true;
}

namespace {

// The keys that find an expert: name and mobile, or name, birth date and
// company; empty when one of its values is blank.
QString keyOf(std::initializer_list<QString> values) {
    QString key;
    for (const QString& v : values) {
        const QString t = v.trimmed();
        if (t.isEmpty())
            return {};
        key += t + QChar(0x1F);
    }
    return key;
}

// Turns the rows handed over in sheet order into records; stops at the end
// of the data, at a heading row that is not the template's, or when asked
// to. The problems of every row are collected; finish() makes them the error.
class RowCollector {
public:
    RowCollector(const ImportStamp& stamp, const ImportProgress& progress) : m_stamp(stamp), m_progress(progress) {}

    // False once no more rows are wanted.
    bool take(int sheetIndex, const QStringList& cells) {
        if (!m_headingsRead) {
            // A heading row that was not handed over is empty.
            m_headingsRead = true;
            out.error = headingProblem(sheetIndex == 0 ? cells : QStringList());
            if (!out.error.isEmpty()) {
                out.wrongSheet = true;
                return false;
            }
            if (sheetIndex == 0)
                return true;
        }
        // A row that was not handed over is empty, so its column A ends the data.
        if (out.endRow == 0 && (sheetIndex != m_next || cleanCell(cells, 0).isEmpty()))
            out.endRow = m_next + 1;
        if (out.endRow > 0) {
            // Past the end: what still holds data is only counted.
            if (std::any_of(cells.begin(), cells.end(),
                            [](const QString& c) { return !data::storableText(c).trimmed().isEmpty(); }))
                ++out.rowsLeftOut;
            return true;
        }
        ++m_next;
        const int sheetRow = sheetIndex + 1;
        const QStringList problems = cellProblems(cells, sheetRow);
        for (const QString& p : problems)
            note(p);
        checkSamePerson(cells, sheetRow);
        QStringList record;
        if (problems.isEmpty() && expertRecord(cells, qsizetype(out.records.size()) + 1, m_stamp, record))
            out.records.push_back(std::move(record));
        if (m_progress && out.records.size() % 256 == 0 && !m_progress(qsizetype(out.records.size()), 0)) {
            out.cancelled = true;
            return false;
        }
        return true;
    }

    // The problems found become the error; the records are given up then.
    void finish() {
        if (out.problems == 0)
            return;
        out.records.clear();
        if (out.problems == 1) {
            out.error = kSheet + m_listed.first();
            return;
        }
        out.error = QStringLiteral("%1中有 %2 处错误：\n").arg(kSheet).arg(out.problems) + m_listed.join(u'\n');
        if (out.problems > m_listed.size())
            out.error += QStringLiteral("\n……共 %1 处错误，以上是前 %2 处。").arg(out.problems).arg(m_listed.size());
    }

    ImportRows out;

private:
    void note(const QString& problem) {
        if (++out.problems <= kListedProblems)
            m_listed << problem;
    }

    // A row describing the same person as an earlier one, by the keys
    // planRegister() finds experts by, is a problem: each would be taken
    // for that expert, or added as two.
    void checkSamePerson(const QStringList& cells, int sheetRow) {
        const QString name = cleanCell(cells, 0);
        const struct {
            QString key;
            QHash<QString, int>& seen;
            const char* same;
        } keys[] = {{keyOf({name, rules::mobileDigits(cleanCell(cells, 17))}), m_byMobile, "姓名、手机相同"},
                    {keyOf({name, cleanCell(cells, 2), cleanCell(cells, 8)}), m_byBirth, "姓名、出生日期、工作单位相同"}};
        bool reported = false;
        for (const auto& k : keys) {
            if (k.key.isEmpty())
                continue;
            const auto it = k.seen.constFind(k.key);
            if (it == k.seen.constEnd()) {
                k.seen.insert(k.key, sheetRow);
            } else if (!reported) {
                note(QStringLiteral("第 %1 行与第 %2 行是同一位专家（%3）。")
                         .arg(sheetRow)
                         .arg(*it)
                         .arg(QString::fromUtf8(k.same)));
                reported = true;
            }
        }
    }

    const ImportStamp& m_stamp;
    const ImportProgress m_progress; // a copy: importRows() hands over a temporary
    int m_next = 1;
    bool m_headingsRead = false;
    QStringList m_listed;
    QHash<QString, int> m_byMobile, m_byBirth; // key -> the first sheet row holding it
};

} // namespace

QString ImportRows::leftOutNote() const {
    if (rowsLeftOut == 0)
        return {};
    return QStringLiteral("专家数据导入表第 %1 行的姓名为空，导入到此为止：从第 %1 行起还有 %2 行数据不会被导入。")
        .arg(endRow)
        .arg(rowsLeftOut);
}

ImportRows importRows(const QList<QStringList>& sheetRows, const ImportStamp& stamp) {
    RowCollector collect(stamp, {});
    for (qsizetype i = 0; i < sheetRows.size(); ++i)
        if (!collect.take(int(i), sheetRows.at(i)))
            break;
    collect.finish();
    if (!collect.out.error.isEmpty())
        collect.out.records.clear();
    return std::move(collect.out);
}

namespace {
// Megabytes as the messages name them, rounded up.
qint64 megabytes(qint64 bytes) { return (bytes + 1024 * 1024 - 1) / (1024 * 1024); }

// Why the file at `path` is too large to be read as an import sheet; empty when it is not.
QString sizeProblem(const QString& path) {
    const sheets::WorkbookSize size = sheets::workbookSize(path);
    const QString name = QFileInfo(path).fileName();
    if (size.file > kMaxImportSheetBytes)
        return QStringLiteral("%1“%2”太大（%3 MB），最大 %4 MB。")
            .arg(kSheet, name)
            .arg(megabytes(size.file))
            .arg(megabytes(kMaxImportSheetBytes));
    if (size.unpacked > sheets::maxUnpackedBytes())
        return QStringLiteral("%1“%2”太大：解压后有 %3 MB，最大 %4 MB。")
            .arg(kSheet, name)
            .arg(megabytes(size.unpacked))
            .arg(megabytes(sheets::maxUnpackedBytes()));
    return {};
}
} // namespace

ImportRows readImportSheet(const QString& path, const ImportStamp& stamp, const ImportProgress& progress) {
    if (QString tooLarge = sizeProblem(path); !tooLarge.isEmpty()) {
        ImportRows refused;
        refused.error = std::move(tooLarge);
        refused.wrongSheet = true;
        return refused;
    }
    RowCollector collect(stamp, progress);
    bool stopped = false;
    auto read = sheets::readFirstSheetRows(
        path, [&](int row, const QStringList& cells) { return collect.take(row, cells); },
        [&](int rowsRead) {
            // While the file is parsed nothing can be stopped; keep the window alive.
            if (progress && !stopped)
                stopped = !progress(rowsRead, 0);
        });
    collect.finish();
    ImportRows out = std::move(collect.out);
    if (!read.ok())
        out.error = read.outcome().text();
    if (stopped)
        out.cancelled = true;
    if (!out.ok())
        out.records.clear();
    return out;
}

namespace {

// The experts of a register found by one key, in read order; each is found once.
class ExpertIndex {
public:
    void add(const QString& key, qsizetype row) { m_rows[key].append(row); }
    // The first expert with `key` not found yet; -1 when none.
    qsizetype claim(const QString& key, std::vector<bool>& found) const {
        const auto it = m_rows.constFind(key);
        if (it != m_rows.constEnd())
            for (qsizetype row : *it)
                if (!found[size_t(row)]) {
                    found[size_t(row)] = true;
                    return row;
                }
        return -1;
    }

private:
    QHash<QString, QList<qsizetype>> m_rows;
};

} // namespace

RegisterPlan planRegister(data::Work& work, const std::vector<QStringList>& records) {
    // Before anything is read: a confirmation taking experts onto a panel
    // holds the same lock while it checks them, so it either went first (and
    // its links are read here) or waits and finds the new register.
    work.lockRegister();
    const data::CachedTable old = work.read(expertMsg);
    const int width = expertMsg.idWidth;

    // Who history names as someone who took part: the project links, the
    // log, and the experts the draw records drew, took, stopped on, removed
    // or seated; they stay. An expert only ever in a pool may go, but no Id
    // ever named, pools included, is given to a new expert.
    QSet<QString> named;
    auto addNamed = [&named](const QString& id) {
        if (const QString t = id.trimmed(); !t.isEmpty())
            named.insert(t);
    };
    for (const data::TableDef* history : {&data::tables::linkProAppraise, &data::tables::linkExpertSeldel})
        for (const auto& [value, rows] : work.countBy(*history, QStringLiteral("User_Id")))
            addNamed(value);
    for (const char* list : {"Result", "Chosen", "Stopped"})
        for (const auto& [value, rows] : work.countBy(data::tables::drawRecord, QString::fromLatin1(list)))
            for (const QString& id : draws::splitIds(value))
                addNamed(id);
    const data::ExpertNumbers numbers = work.expertNumbers();
    const qint64 highest = numbers.highest();
    // Only a file whose history names nobody at all is numbered anew.
    const bool keepIds = !named.isEmpty() || numbers.inHistory > 0;

    ExpertIndex byMobile, byBirth;
    for (qsizetype r = 0; r < old.count(); ++r) {
        const QString name = old.at(r, fName);
        if (const QString key = keyOf({name, rules::mobileDigits(old.at(r, fMobile))}); !key.isEmpty())
            byMobile.add(key, r);
        if (const QString key = keyOf({name, old.at(r, fBirth), old.at(r, fCompany)}); !key.isEmpty())
            byBirth.add(key, r);
    }
    std::vector<bool> found(size_t(old.count()), false);

    RegisterPlan plan;
    RegisterChange& change = plan.change;
    change.sheet = qsizetype(records.size());
    change.before = old.count();
    plan.rows.reserve(records.size() + size_t(old.count()));
    qint64 next = highest;
    for (size_t i = 0; i < records.size(); ++i) {
        QStringList row = records[i];
        qsizetype match = -1;
        if (const QString key = keyOf({row.value(fName), rules::mobileDigits(row.value(fMobile))}); !key.isEmpty())
            match = byMobile.claim(key, found);
        if (const QString key = keyOf({row.value(fName), row.value(fBirth), row.value(fCompany)});
            match < 0 && !key.isEmpty())
            match = byBirth.claim(key, found);
        if (match >= 0) {
            ++change.updated;
            // What the sheet does not hold stays as it was.
            for (int f : {fStar, fIsTemp, fCreator, fRegDate})
                row[f] = old.at(match, f);
        } else {
            ++change.added;
        }
        if (!keepIds)
            row[fId] = data::PositionCode(qsizetype(i) + 1, width);
        else
            row[fId] = match >= 0 ? old.at(match, fId) : data::PositionCode(++next, width);
        plan.rows.push_back(std::move(row));
    }
    for (qsizetype r = 0; r < old.count(); ++r) {
        if (found[size_t(r)])
            continue;
        if (!named.contains(old.at(r, fId).trimmed())) {
            ++change.removed;
            continue;
        }
        QStringList row = old.row(r);
        row[fStatus] = QStringLiteral("停用");
        plan.rows.push_back(std::move(row));
        ++change.retired;
    }
    return plan;
}

bool replaceRegister(data::DataStore& store, const std::vector<QStringList>& records, const ImportProgress& progress,
                     RegisterChange* change) {
    data::Work work(store);
    const RegisterPlan plan = planRegister(work, records);
    const qsizetype total = qsizetype(plan.rows.size());
    work.removeAll(expertMsg);
    data::RowInserter insert = work.inserter(expertMsg);
    for (qsizetype i = 0; i < total; ++i) {
        insert.add(plan.rows[size_t(i)]);
        if (progress && (i + 1) % 200 == 0 && !progress(i + 1, total))
            return false; // the Work rolls back
    }
    if (progress && !progress(total, total))
        return false;
    work.commit();
    if (change)
        *change = plan.change;
    return true;
}

} // namespace rules::transfer
