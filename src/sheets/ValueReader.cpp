/*
 * Reads the values of the first sheet of an .xls, .xlsx or .ods workbook as rows of strings. It
 * hands each row that has a value to a callback, which can stop the read by returning false.
 * readFirstSheetRows loads the whole file, detects its kind and sends .xls to FreeXL (readXls) and
 * the other two to orcus (readWithOrcus). For orcus, a custom import factory collects the cells in
 * FirstSheet while the file is parsed, and the numbers are then turned into text by their cell
 * formats. Progress is reported as a row count every kProgressEvery rows and once more at the end.
 */
#include "sheets/ValueReader.h"

#include "sheets/OrcusImport.h"

#include <QFile>
#include <QFileInfo>

#include "sheets/CellRef.h"

#include <QDate>
#include <QTime>

#include <freexl.h>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/styles.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>

namespace ss = orcus::spreadsheet;

namespace sheets {

namespace {

// Progress fires when the row count reaches a multiple of this, for example at 256 and 512 rows.
constexpr int kProgressEvery = 256;

// After this, a row of only empty cells is an empty list, which the readers skip.
void dropTrailingEmpty(QStringList& cells) {
    while (!cells.isEmpty() && cells.constLast().isEmpty())
        cells.removeLast();
}

// Reads an .xls (BIFF) workbook's first sheet with FreeXL.
rules::Result<int> readXls(const QString& path, const RowHandler& onRow, const RowProgress& progress) {
    // Starts null so that the Closer below only closes a handle that freexl_open actually set.
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // FreeXL wants the handle closed even when opening failed.
    struct Closer {
        // Holds a reference rather than a copy, so the destructor sees the handle freexl_open
        // wrote; it runs on every return path below.
        const void*& h;
        ~Closer() {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    // A memory failure is reported as a file too large, not as a damaged one.
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        return rules::Outcome::failed(detail::tooLargeError(path));
    if (opened != FREEXL_OK || !handle)
        return rules::Outcome::failed(detail::damagedFileError(path));

    unsigned int rows = 0;
    unsigned short cols = 0;
    // Only sheet index 0 is read; its dimensions bound both loops.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        return rules::Outcome::failed(detail::damagedFileError(path));

    // The count of rows given to onRow, including a row that made onRow stop; this is the result.
    int handed = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            QString text;
            // A cell whose value cannot be read is still appended as an empty string, so each
            // string's position stays its column.
            if (freexl_get_cell_value(handle, r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = detail::numberText(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // FreeXL gives dates and times as text already, so they pass through unchanged.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (v.value.text_value)
                        text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    break; // empty; FreeXL gives formula results and booleans no value
                }
            }
            cells.append(text);
        }
        dropTrailingEmpty(cells);
        // Uses r + 1 so the report after row index 255 says 256; empty rows count toward progress
        // too.
        if (progress && (r + 1) % kProgressEvery == 0)
            progress(int(r + 1));
        // Empty rows are skipped and not counted, but onRow gets the zero-based row index in the
        // file, so the caller can see the gaps.
        if (cells.isEmpty())
            continue;
        ++handed;
        if (!onRow(int(r), cells))
            break;
    }
    // The final report is the sheet's full row count, even when onRow stopped the loop early.
    if (progress)
        progress(int(rows));
    return handed;
}

// --- xlsx and ods through orcus ----------------------------------------------
//
// The import only needs the first sheet's values, so cells are not built into
// orcus's document model: the values go straight into rows as the file is parsed,
// which is what lets the caller see progress. The document is still there for
// what orcus expects of it (styles, address resolution, names), with empty sheets.

// The shared string table, kept as QStrings; its empty items stay empty, and
// the escapes of an xlsx are decoded.
class StringTable final : public ss::iface::import_shared_strings {
public:
    // `items` marks which shared string items are empty; `escaped` is true for xlsx, whose strings
    // carry escapes to decode.
    StringTable(detail::SharedStringItems items, bool escaped) : m_items(std::move(items)), m_escaped(escaped) {}

    size_t append(std::string_view s) override { return push(s); }
    size_t add(std::string_view s) override { return push(s); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    // Rich-text runs are joined and their formatting calls ignored; commit_segments stores the
    // joined text as one entry.
    void append_segment(std::string_view s) override { m_segments += s; }
    size_t commit_segments() override {
        const size_t id = push(m_segments);
        m_segments.clear();
        return id;
    }

    // An id out of range gives an empty string instead of failing.
    QString at(size_t id) const { return id < m_strings.size() ? m_strings[id] : QString(); }

private:
    size_t push(std::string_view s) {
        // Every push advances `m_items` by one, so strings must be pushed in the file's item order
        // for the empty markers to line up with table ids.
        QString text = m_items.currentIsEmpty() ? QString() : QString::fromUtf8(s.data(), qsizetype(s.size()));
        m_strings.push_back(m_escaped ? detail::decodeEscapes(text) : std::move(text));
        m_items.advance();
        return m_strings.size() - 1;
    }

    detail::SharedStringItems m_items;
    bool m_escaped;
    std::vector<QString> m_strings;
    std::string m_segments;
};

// A value as parsed: text, or a number whose display depends on its cell format.
struct ParsedCell {
    // Zero-based column; each row keeps its cells sorted by this with no column twice.
    int col = 0;
    QString text;
    double number = 0;
    bool isNumber = false;
    // Cell format index; 0 is never treated as a date format.
    size_t xf = 0;
};

// Collects the first sheet's cells row by row and reports progress.
class FirstSheet final : public ss::iface::import_sheet, private ss::iface::import_formula {
public:
    FirstSheet(const StringTable& strings, const RowProgress& progress, bool escaped)
        : m_strings(strings), m_progress(progress), m_escaped(escaped) {}

    // Indexed by zero-based row; rows without cells stay as empty vectors.
    std::vector<std::vector<ParsedCell>> rows;

    // A cell orcus did not read, such as an inline string of an xlsx.
    void setText(int row, int col, const QString& text) {
        // Clearing isNumber lets the text set after parsing win over any number orcus gave the
        // cell.
        ParsedCell& c = cell(row, col);
        c.text = text;
        c.isNumber = false;
    }

    ss::iface::import_formula* get_formula() override { return this; }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
        cell(row, col).text = QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override {
        cell(row, col).text = m_strings.at(sindex);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override {
        ParsedCell& c = cell(row, col);
        c.number = value;
        c.isNumber = true;
    }
    void set_bool(ss::row_t, ss::col_t, bool) override {} // booleans read as empty
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override {
        // Seconds are truncated by int(); an invalid date gives no date part, so a valid time then
        // stands alone.
        const QDate date(year, month, day);
        const QTime time(hour, minute, int(second));
        QString text = date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        // A time of exactly midnight adds nothing, so a plain date shows without "00:00:00".
        if (time.isValid() && time != QTime(0, 0))
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + time.toString(QStringLiteral("hh:mm:ss"));
        cell(row, col).text = text;
    }
    void set_format(ss::row_t row, ss::col_t col, size_t xf_index) override { cell(row, col).xf = xf_index; }
    // Formats for ranges are ignored; only per-cell formats feed date detection.
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t src_row, ss::col_t src_col, ss::row_t range_size) override {
        // ods writes repeated cells once and asks for copies below.
        const ParsedCell source = cell(src_row, src_col);
        // Copies carry text, number and format alike, and stop at the sheet's last row.
        for (ss::row_t r = src_row + 1; r <= src_row + range_size && r < kMaxRows; ++r)
            cell(r, src_col) = source;
    }
    ss::range_size_t get_sheet_size() const override { return {kMaxRows, kMaxColumns}; }

    // Reports the final row count once parsing is done.
    void finish() {
        if (m_progress)
            m_progress(int(rows.size()));
    }

private:
    // import_formula: only the saved result is kept.
    void set_position(ss::row_t row, ss::col_t col) override {
        m_formulaRow = row;
        m_formulaCol = col;
        m_formulaResult = ParsedCell{};
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override {
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
        m_formulaResult.text = m_escaped ? detail::decodeEscapes(text) : text;
    }
    void set_result_value(double value) override {
        m_formulaResult.number = value;
        m_formulaResult.isNumber = true;
    }
    void set_result_bool(bool) override {}
    void set_result_empty() override {}
    void commit() override {
        // A commit without a preceding set_position does nothing.
        if (m_formulaRow < 0)
            return;
        ParsedCell& c = cell(m_formulaRow, m_formulaCol);
        // The result replaces the value but keeps the cell's xf from set_format, so a
        // date-formatted numeric result still shows as a date.
        c.text = m_formulaResult.text;
        c.number = m_formulaResult.number;
        c.isNumber = m_formulaResult.isNumber;
        m_formulaRow = -1;
    }

    ParsedCell& cell(ss::row_t row, ss::col_t col) {
        // Out-of-range coordinates land on the last row or column instead of indexing past the
        // sheet.
        row = std::clamp(row, 0, kMaxRows - 1);
        col = std::clamp(col, 0, kMaxColumns - 1);
        if (size_t(row) >= rows.size()) {
            rows.resize(size_t(row) + 1);
            // Only fires when the new size is exactly a multiple; a resize that jumps past one
            // reports nothing.
            if (m_progress && rows.size() % kProgressEvery == 0)
                m_progress(int(rows.size()));
        }
        auto& cells = rows[size_t(row)];
        // Cells come in column order; search from the end.
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            if (it->col == col)
                return *it;
            if (it->col < col)
                return *cells.insert(it.base(), ParsedCell{col, {}, 0, false, 0});
        }
        // No cell has a smaller column, so the new one goes first.
        return *cells.insert(cells.begin(), ParsedCell{col, {}, 0, false, 0});
    }

    const StringTable& m_strings;
    // Held by reference: the RowProgress given to readWithOrcus must outlive the parse.
    const RowProgress& m_progress;
    bool m_escaped;
    // -1 means no formula is pending.
    ss::row_t m_formulaRow = -1;
    ss::col_t m_formulaCol = 0;
    ParsedCell m_formulaResult;
};

// Takes every cell of the other sheets and drops it.
class IgnoredSheet final : public ss::iface::import_sheet {
public:
    void set_auto(ss::row_t, ss::col_t, std::string_view) override {}
    void set_string(ss::row_t, ss::col_t, ss::string_id_t) override {}
    void set_value(ss::row_t, ss::col_t, double) override {}
    void set_bool(ss::row_t, ss::col_t, bool) override {}
    void set_date_time(ss::row_t, ss::col_t, int, int, int, int, int, double) override {}
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    ss::range_size_t get_sheet_size() const override { return {kMaxRows, kMaxColumns}; }
};

// Styles, names and address resolution go to an orcus document; strings and
// cells come here.
class ValueFactory final : public ss::iface::import_factory {
public:
    // Member order matters: m_doc is built before m_inner, which wraps it, and m_strings before
    // m_first, which refers to it.
    ValueFactory(detail::SharedStringItems items, const RowProgress& progress, bool escaped)
        : m_doc(ss::range_size_t{kMaxRows, kMaxColumns}), m_inner(m_doc), m_strings(std::move(items), escaped),
          m_first(m_strings, progress, escaped) {}

    FirstSheet& firstSheet() { return m_first; }
    const ss::styles& styles() const { return m_doc.get_styles(); }

    ss::iface::import_global_settings* get_global_settings() override { return m_inner.get_global_settings(); }
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_named_expression* get_named_expression() override { return m_inner.get_named_expression(); }
    ss::iface::import_styles* get_styles() override { return m_inner.get_styles(); }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t cxt) override {
        return m_inner.get_reference_resolver(cxt);
    }
    // Returns null when the document refuses the sheet; otherwise sheet 0 collects values and
    // every other sheet drops them.
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override {
        // The document keeps an empty sheet of that name for names referring to it.
        if (!m_inner.append_sheet(index, name))
            return nullptr;
        m_names.emplace_back(name);
        return sheetFor(index);
    }
    // Looks the name up by the order sheets were appended, which is the index sheetFor gets.
    ss::iface::import_sheet* get_sheet(std::string_view name) override {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return sheetFor(ss::sheet_t(i));
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
        return index >= 0 && size_t(index) < m_names.size() ? sheetFor(index) : nullptr;
    }
    // Called by orcus when the import ends; sends the last progress report.
    void finalize() override { m_first.finish(); }

private:
    ss::iface::import_sheet* sheetFor(ss::sheet_t index) {
        return index == 0 ? static_cast<ss::iface::import_sheet*>(&m_first) : &m_ignored;
    }

    ss::document m_doc;
    ss::import_factory m_inner;
    StringTable m_strings;
    FirstSheet m_first;
    IgnoredSheet m_ignored;
    std::vector<std::string> m_names;
};

// Reads an .xlsx or .ods workbook's first sheet with orcus.
rules::Result<int> readWithOrcus(const QByteArray& bytes, detail::FileKind kind, const QString& path,
                                 const RowHandler& onRow, const RowProgress& progress) {
    // Made inside the try so that failures in building the factory are caught as well.
    std::unique_ptr<ValueFactory> factory;
    try {
        const bool xlsx = kind == detail::FileKind::Xlsx;
        // The empty shared string items are found by a separate scan of the same bytes; escapes
        // are decoded only for xlsx.
        factory = std::make_unique<ValueFactory>(detail::SharedStringItems(detail::emptySharedStrings(bytes, kind)),
                                                 progress, xlsx);
        const std::string_view stream(bytes.constData(), size_t(bytes.size()));
        if (xlsx) {
            orcus::orcus_xlsx filter(factory.get());
            filter.read_stream(stream);
        } else {
            orcus::orcus_ods filter(factory.get());
            filter.read_stream(stream);
        }
        // Inline strings are read separately and applied after parsing, overriding whatever orcus
        // stored at those cells.
        for (const detail::InlineString& cell : detail::firstSheetInlineStrings(bytes, kind))
            factory->firstSheet().setText(cell.row, cell.col, cell.text);
    } catch (const std::bad_alloc&) {
        // Running out of memory means too large; any other exception from orcus means damaged.
        return rules::Outcome::failed(detail::tooLargeError(path));
    } catch (...) {
        return rules::Outcome::failed(detail::damagedFileError(path));
    }

    // xlsx dates are numbers with a date format; formats name number formats by id.
    const ss::styles& styles = factory->styles();
    // Maps a number format's identifier to its format string, which cell formats refer to by id.
    std::unordered_map<size_t, QString> codes;
    for (size_t i = 0; i < styles.get_number_format_count(); ++i)
        if (const ss::number_format_t* nf = styles.get_number_format(i))
            codes[nf->identifier] = QString::fromUtf8(nf->format_string.data(), qsizetype(nf->format_string.size()));
    // Caches each xf's answer so every cell format is looked up only once.
    std::unordered_map<size_t, bool> dateXf;
    auto isDate = [&](size_t xf) {
        if (kind != detail::FileKind::Xlsx || xf == 0)
            return false; // ods marks its dates itself
        auto it = dateXf.find(xf);
        if (it == dateXf.end()) {
            bool date = false;
            if (const ss::cell_format_t* cf = styles.get_cell_format(xf)) {
                const auto code = codes.find(cf->number_format);
                // A format id missing from `codes` is passed with an empty code, leaving the
                // decision to the id alone.
                date = detail::isDateTimeFormat(cf->number_format, code == codes.end() ? QString() : code->second);
            }
            it = dateXf.emplace(xf, date).first;
        }
        return it->second;
    };

    int handed = 0;
    const auto& rows = factory->firstSheet().rows;
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const ParsedCell& c : rows[r]) {
            // A number is formatted only when the cell has no text, so a formula's string result
            // or set_auto text takes priority.
            const QString text = c.isNumber && c.text.isEmpty()
                                     ? (isDate(c.xf) ? detail::serialDateText(c.number) : detail::numberText(c.number))
                                     : c.text;
            if (text.isEmpty())
                continue;
            // Empty values are dropped and gaps padded, so cells at columns 0 and 3 give "a", "",
            // "", "d".
            while (cells.size() < c.col)
                cells.append(QString());
            cells.append(text);
        }
        if (cells.isEmpty())
            continue;
        ++handed;
        if (!onRow(int(r), cells))
            break;
    }
    return handed;
}

} // namespace

// Errors from reading the file are returned as they are.
rules::Result<int> readFirstSheetRows(const QString& path, const RowHandler& onRow, const RowProgress& progress) {
    auto bytes = detail::readWholeFile(path);
    if (!bytes.ok())
        return bytes.outcome();
    // A null onRow is replaced by one that accepts every row, so rows are still counted.
    const RowHandler handler = onRow ? onRow : [](int, const QStringList&) { return true; };
    switch (detail::detectKind(bytes.value())) {
    case detail::FileKind::Xlsx:
        return readWithOrcus(bytes.value(), detail::FileKind::Xlsx, path, handler, progress);
    case detail::FileKind::Ods:
        return readWithOrcus(bytes.value(), detail::FileKind::Ods, path, handler, progress);
    case detail::FileKind::Xls:
        return readXls(path, handler, progress);
    case detail::FileKind::Unknown:
        break;
    }
    const QString name = QFileInfo(path).fileName();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A known suffix with unrecognised content is reported as damaged; any other file gets the
    // unsupported-format message.
    if (suffix == u"xlsx" || suffix == u"xls" || suffix == u"ods")
        return rules::Outcome::failed(detail::damagedFileError(path));
    return rules::Outcome::failed(QStringLiteral("不支持文件“%1”的格式，请使用 .xlsx、.xls 或 .ods 文件。").arg(name));
}

// Fields not reached keep their defaults; a file that cannot be opened returns an untouched size.
WorkbookSize workbookSize(const QString& path) {
    WorkbookSize size;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return size;
    size.file = file.size();
    // Mapped, only the pages of the archive's directory are read.
    if (size.file < 4 || size.file > std::numeric_limits<qsizetype>::max())
        return size;
    const uchar* mapped = file.map(0, size.file);
    if (!mapped)
        return size;
    // fromRawData does not copy, so `bytes` must not be used after the unmap below.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size.file));
    // Only zip archives (xlsx and ods) get an unpacked size; .xls files keep the default.
    if (bytes.startsWith("PK\x03\x04"))
        size.unpacked = detail::unpackedSize(bytes);
    file.unmap(const_cast<uchar*>(mapped));
    return size;
}

qint64 maxUnpackedBytes() { return detail::kMaxUnpackedBytes; }

rules::Result<QList<QStringList>> readFirstSheetValues(const QString& path, const RowProgress& progress) {
    QList<QStringList> rows;
    auto read = readFirstSheetRows(
        path,
        [&](int row, const QStringList& cells) {
            // Pads with empty rows so list index equals file row: rows handed at 0 and 3 give four
            // entries; nothing follows the last row with values.
            while (rows.size() < row)
                rows.append(QStringList());
            rows.append(cells);
            return true;
        },
        progress);
    if (!read.ok())
        return read.outcome();
    return rows;
}

} // namespace sheets
