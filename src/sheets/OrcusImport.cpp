/*
 * Reads spreadsheet files into orcus documents and walks their cells as text. readWholeFile loads
 * the bytes behind size checks, and detectKind tells xlsx from ods by their content. loadDocument
 * then parses them through a factory whose shared string table keeps empty items in place, using
 * the per-item flags from emptySharedStrings. forEachCellText turns each non-empty cell of one
 * sheet into display text: numbers in plain or date form as the cell's number format decides, and
 * formulas by their saved results. Failures come back as Chinese messages naming the file.
 */
#include "sheets/OrcusImport.h"

#include "sheets/CellRef.h"
#include "sheets/XlsxPackage.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <ixion/cell.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <ixion/model_iterator.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>

#include <cmath>
#include <unordered_map>

namespace ss = orcus::spreadsheet;

namespace sheets::detail {

namespace {

// Larger files are refused rather than read into memory.
constexpr qint64 kMaxFileSize = qint64(512) * 1024 * 1024;

// Messages name the file by its last path part; a path with no file name, such as the empty path,
// is shown whole.
QString displayName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

QString damagedFileError(const QString& path) {
    return QStringLiteral("文件“%1”已损坏，或不是有效的电子表格文件。").arg(displayName(path));
}

QString tooLargeError(const QString& path) {
    return QStringLiteral("文件“%1”太大，读取时内存不足。请把数据分成几个较小的文件。").arg(displayName(path));
}

// Checks run from cheapest to dearest. First come existence and kind, then the on-disk size before
// any read, then opening and reading. For zip content, the size unpackedSize reports comes last,
// so an archive that is small on disk but large unpacked is refused before orcus reads it.
rules::Result<QByteArray> readWholeFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return rules::Outcome::failed(QStringLiteral("找不到文件“%1”。").arg(displayName(path)));
    if (!info.isFile())
        return rules::Outcome::failed(QStringLiteral("“%1”不是文件。").arg(displayName(path)));
    if (info.size() > kMaxFileSize)
        return rules::Outcome::failed(QStringLiteral("文件“%1”太大，无法打开。").arg(displayName(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rules::Outcome::failed(
            QStringLiteral("无法读取文件“%1”，请检查文件是否被占用或没有读取权限。").arg(displayName(path)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return rules::Outcome::failed(QStringLiteral("读取文件“%1”时出错。").arg(displayName(path)));
    if (bytes.startsWith("PK\x03\x04") && unpackedSize(bytes) > kMaxUnpackedBytes)
        return rules::Outcome::failed(
            QStringLiteral("文件“%1”太大：解压后的内容超过 %2 MB，无法读取。请把数据分成几个较小的文件。")
                .arg(displayName(path))
                .arg(kMaxUnpackedBytes / (1024 * 1024)));
    return bytes;
}

// Gives one flag per shared string item in table order. Ods input and unreadable archives both
// give an empty vector.
std::vector<bool> emptySharedStrings(const QByteArray& bytes, FileKind kind) {
    if (kind != FileKind::Xlsx)
        return {};
    try {
        return XlsxPackage(bytes).emptySharedStrings();
    } catch (...) {
        return {}; // a damaged archive: orcus says so when it reads it
    }
}

// Decodes _xHHHH_ escapes, seven characters each that stand for one UTF-16 code unit: "a_x0041_b"
// becomes "aAb". A "_x" that is not followed by four hex digits and "_" stays as text, and the
// search resumes one character later: "_x_x0041_" becomes "_xA".
QString decodeEscapes(const QString& text) {
    qsizetype at = text.indexOf(u"_x");
    if (at < 0)
        return text;
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9' ? u - u'0'
               : u >= u'a' && u <= u'f' ? u - u'a' + 10
               : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                        : -1;
    };
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    // The loop stops once fewer than seven characters remain from a match; the rest, from the end
    // of the last decoded escape on, is copied after the loop.
    while (at >= 0 && at + 7 <= text.size()) {
        char16_t code = 0;
        bool escape = text[at + 6] == u'_';
        for (qsizetype i = at + 2; escape && i < at + 6; ++i) {
            const int digit = hex(text[i]);
            escape = digit >= 0;
            code = char16_t(code * 16 + digit);
        }
        if (!escape) {
            at = text.indexOf(u"_x", at + 1);
            continue;
        }
        out += QStringView(text).mid(from, at - from);
        out += QChar(code);
        from = at + 7;
        at = text.indexOf(u"_x", from);
    }
    out += QStringView(text).mid(from);
    return out;
}

// Only xlsx has these cells. A package that names no first sheet part gives no cells, and escapes
// are decoded only after the archive has been read.
std::vector<InlineString> firstSheetInlineStrings(const QByteArray& bytes, FileKind kind) {
    if (kind != FileKind::Xlsx)
        return {};
    std::vector<InlineString> cells;
    try {
        const XlsxPackage package(bytes);
        const QString sheet = package.firstSheetPart();
        if (!sheet.isEmpty())
            cells = inlineStrings(package.part(sheet));
    } catch (...) {
        return {}; // a damaged archive: orcus says so when it reads it
    }
    for (InlineString& cell : cells)
        cell.text = decodeEscapes(cell.text);
    return cells;
}

namespace {

// What the document holds for an empty item of the shared string table: the
// string pool takes the empty text for no item at all (which would move every
// later item up by one), and no cell text can hold a NUL.
constexpr std::string_view kEmptyItem{"\0", 1};

// The document's shared string table, with empty items kept empty.
class SharedStrings final : public ss::iface::import_shared_strings {
public:
    // Wraps the document's own string pool. Each item orcus reads, plain or rich, takes exactly
    // one flag from m_items through advance(). An item flagged empty is stored as kEmptyItem, so
    // the ids orcus gives to cells stay equal to the file's table positions.
    SharedStrings(ss::iface::import_shared_strings& inner, SharedStringItems& items) : m_inner(inner), m_items(items) {}

    size_t append(std::string_view s) override {
        const size_t id = m_inner.append(m_items.currentIsEmpty() ? kEmptyItem : s);
        m_items.advance();
        return id;
    }
    size_t add(std::string_view s) override {
        const size_t id = m_inner.add(m_items.currentIsEmpty() ? kEmptyItem : s);
        m_items.advance();
        return id;
    }
    // A rich-text item goes to the document as it is, unless it is empty.
    void set_segment_font(size_t i) override {
        if (!m_items.currentIsEmpty())
            m_inner.set_segment_font(i);
    }
    void set_segment_bold(bool b) override {
        if (!m_items.currentIsEmpty())
            m_inner.set_segment_bold(b);
    }
    void set_segment_italic(bool b) override {
        if (!m_items.currentIsEmpty())
            m_inner.set_segment_italic(b);
    }
    void set_segment_font_name(std::string_view s) override {
        if (!m_items.currentIsEmpty())
            m_inner.set_segment_font_name(s);
    }
    void set_segment_font_size(double d) override {
        if (!m_items.currentIsEmpty())
            m_inner.set_segment_font_size(d);
    }
    void set_segment_font_color(ss::color_elem_t a, ss::color_elem_t r, ss::color_elem_t g,
                                ss::color_elem_t b) override {
        if (!m_items.currentIsEmpty())
            m_inner.set_segment_font_color(a, r, g, b);
    }
    void append_segment(std::string_view s) override {
        if (!m_items.currentIsEmpty())
            m_inner.append_segment(s);
    }
    size_t commit_segments() override {
        // The segments of an empty rich item were never passed on, so the placeholder is appended
        // in place of committing them.
        const size_t id = m_items.currentIsEmpty() ? m_inner.append(kEmptyItem) : m_inner.commit_segments();
        m_items.advance();
        return id;
    }

private:
    ss::iface::import_shared_strings& m_inner;
    SharedStringItems& m_items;
};

// orcus's document factory with the shared string table above.
class DocumentFactory final : public ss::import_factory {
public:
    // m_items is declared before m_strings, so it is built first and m_strings binds to the
    // factory's own copy; declaring them the other way round would hand the wrapper an object not
    // yet built.
    DocumentFactory(ss::document& doc, SharedStringItems items)
        : ss::import_factory(doc), m_items(std::move(items)),
          m_strings(*ss::import_factory::get_shared_strings(), m_items) {}
    // While reading, orcus asks the factory for the table and gets the wrapper, not the base pool
    // it wraps.
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }

private:
    SharedStringItems m_items;
    SharedStrings m_strings;
};

} // namespace

FileKind detectKind(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    // Content with this leading signature is reported as Xls with no further checks; the zip kinds
    // are tried after, xlsx before ods.
    if (bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return FileKind::Xls;
    if (!bytes.startsWith("PK\x03\x04"))
        return FileKind::Unknown;
    // The detectors look into the zip container; a damaged one may make them throw.
    try {
        if (orcus::orcus_xlsx::detect(data, size))
            return FileKind::Xlsx;
    } catch (...) {
    }
    try {
        if (orcus::orcus_ods::detect(data, size))
            return FileKind::Ods;
    } catch (...) {
    }
    return FileKind::Unknown;
}

rules::Result<std::shared_ptr<ss::document>> loadDocument(const QByteArray& bytes, FileKind kind, const QString& path) {
    using R = rules::Result<std::shared_ptr<ss::document>>;
    // Only xlsx and ods are parsed; Xls and Unknown both get the damaged-file message.
    if (kind != FileKind::Xlsx && kind != FileKind::Ods)
        return rules::Outcome::failed(damagedFileError(path));
    try {
        // The document is sized to kMaxRows by kMaxColumns, the same limits CellRef uses when it
        // parses references.
        auto doc = std::make_shared<ss::document>(ss::range_size_t{kMaxRows, kMaxColumns});
        // The factory and its string flags live only for this read; only doc is returned.
        DocumentFactory factory(*doc, SharedStringItems(emptySharedStrings(bytes, kind)));
        const std::string_view stream(bytes.constData(), size_t(bytes.size()));
        if (kind == FileKind::Xlsx) {
            orcus::orcus_xlsx filter(&factory);
            filter.read_stream(stream);
        } else {
            orcus::orcus_ods filter(&factory);
            filter.read_stream(stream);
        }
        if (doc->get_sheet_count() == 0)
            return rules::Outcome::failed(QStringLiteral("文件“%1”中没有工作表。").arg(displayName(path)));
        return R(std::move(doc));
    } catch (...) {
        // Any exception thrown while parsing, from orcus or from allocation, becomes the
        // damaged-file message.
        return rules::Outcome::failed(damagedFileError(path));
    }
}

// Whole values below 2^53 print with no decimal point, so 3.0 prints as "3". Other values use up
// to 15 significant digits, so 0.1 prints as "0.1" rather than its binary tail. NaN and infinities
// give empty text.
QString numberText(double value) {
    if (!std::isfinite(value))
        return {};
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0) // 2^53
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Built-in ids are checked first, then the first section of the code is scanned for date letters.
// "yyyy-mm-dd" and "[h]:mm" are dates. "General", "0.00", "[Red]0" and "\"m\"0" are not, and
// neither is "0;yyyy", because only the first section counts.
bool isDateTimeFormat(size_t formatId, const QString& code) {
    // Built-in date and time formats, the CJK ones (27-36, 50-58) included.
    if ((formatId >= 14 && formatId <= 22) || (formatId >= 27 && formatId <= 36) || (formatId >= 45 && formatId <= 47)
        || (formatId >= 50 && formatId <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // A format code shows a date when it holds y, m, d, h or s outside quoted text,
    // escaped characters and [...] sections (colours, locales, elapsed-time markers).
    bool inQuote = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (inQuote) {
            inQuote = c != u'"';
            continue;
        }
        if (c == u'"') {
            inQuote = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is literal or padding
        } else if (c == u'[') {
            // Elapsed-time markers such as [h] or [mm] decide at once; any other bracket section,
            // a colour or a locale, is skipped whole.
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (inside == u"h" || inside == u"hh" || inside == u"m" || inside == u"mm" || inside == u"s"
                || inside == u"ss")
                return true;
            if (end < 0)
                return false;
            i = end;
        } else if (c == u';') {
            return false; // only the first section decides
        } else {
            switch (c.toLower().unicode()) {
            case u'y':
            case u'm':
            case u'd':
            case u'h':
            case u's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

// Out-of-range or negative serials print as plain numbers rather than as dates.
QString serialDateText(double serial) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0) // 9999-12-31
        return numberText(serial);
    const qint64 days = qint64(std::floor(serial));
    // Seconds are rounded from the day fraction and may reach 86400, which rolls into the next
    // day. Serial 1.9999999 gives 86399.99, rounded to 86400, so the date becomes 1900-01-01 with
    // secs 0 and only the date shows.
    const qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    // Serial 0 is 1899-12-30 in the 1900 date system as the files use it.
    const QDate date = QDate(1899, 12, 30).addDays(days + seconds / 86400);
    const int secs = int(seconds % 86400);
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                             .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(secs % 60, 2, 10, QLatin1Char('0'));
    // A serial below 1 with a time part is a bare time: 0.5 gives "12:00:00". Serial 0 exactly
    // shows as the date 1899-12-30.
    if (days == 0 && secs != 0)
        return time;
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    // 1.25 gives "1899-12-31 06:00:00"; a whole serial shows only the date.
    return secs == 0 ? day : day + u' ' + time;
}

// Calls onCell for each cell with non-empty text in the sheet's data range, in the iterator's
// horizontal order, passing the 0-based row and column. A false return from onCell ends the walk.
// A missing sheet, or an invalid or negative data range, gives no calls.
void forEachCellText(const ss::document& doc, int sheetIndex,
                     const std::function<bool(int, int, const QString&)>& onCell) {
    const ss::sheet* sheet = doc.get_sheet(sheetIndex);
    if (!sheet)
        return;
    const ixion::abs_range_t range = sheet->get_data_range();
    if (!range.valid() || range.first.row < 0 || range.first.column < 0)
        return;
    const ixion::model_context& cxt = doc.get_model_context();
    const ss::styles& styles = doc.get_styles();

    // Number format codes by format id; cell formats refer to them by id.
    std::unordered_map<size_t, QString> codes;
    // Empty codes are kept here; with an empty code, isDateTimeFormat relies only on the built-in
    // ids.
    for (size_t i = 0; i < styles.get_number_format_count(); ++i)
        if (const ss::number_format_t* nf = styles.get_number_format(i))
            codes[nf->identifier] = QString::fromUtf8(nf->format_string.data(), qsizetype(nf->format_string.size()));
    // Whether an xf shows dates is worked out once per xf and reused for every later cell that has
    // it.
    std::unordered_map<size_t, bool> dateXf;
    auto isDateCell = [&](int row, int col) {
        // Dates are numbers with a date format.
        const size_t xf = sheet->get_cell_format(row, col);
        auto it = dateXf.find(xf);
        if (it == dateXf.end()) {
            bool isDate = false;
            if (const ss::cell_format_t* cf = styles.get_cell_format(xf)) {
                const auto code = codes.find(cf->number_format);
                isDate = isDateTimeFormat(cf->number_format, code == codes.end() ? QString() : code->second);
            }
            it = dateXf.emplace(xf, isDate).first;
        }
        return it->second;
    };
    auto numeric = [&](int row, int col, double v) { return isDateCell(row, col) ? serialDateText(v) : numberText(v); };

    ixion::abs_rc_range_t rc(range);
    ixion::model_iterator it = cxt.get_model_iterator(sheetIndex, ixion::rc_direction_t::horizontal, rc);
    for (; it.has(); it.next()) {
        const ixion::model_iterator::cell& cell = it.get();
        QString text;
        switch (cell.type) {
        case ixion::celltype_t::string: {
            const std::string* s = cxt.get_string(std::get<ixion::string_id_t>(cell.value));
            // Empty shared string items were stored as kEmptyItem, so such cells come out empty
            // and are skipped like blank ones.
            if (s && *s != kEmptyItem)
                text = QString::fromStdString(*s);
            break;
        }
        case ixion::celltype_t::numeric:
            text = numeric(cell.row, cell.col, std::get<double>(cell.value));
            break;
        case ixion::celltype_t::formula: {
            const ixion::formula_cell* fc = std::get<const ixion::formula_cell*>(cell.value);
            try {
                // With this wait policy a missing result throws, and the catch below turns that
                // into an empty cell.
                const ixion::formula_result res =
                    fc->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
                // Numeric results follow the cell's number format as plain numbers do; error and
                // other result types leave the text empty.
                if (res.get_type() == ixion::formula_result::result_type::value)
                    text = numeric(cell.row, cell.col, res.get_value());
                else if (res.get_type() == ixion::formula_result::result_type::string)
                    text = QString::fromStdString(res.get_string());
            } catch (...) {
                // No saved result: the cell reads as empty.
            }
            break;
        }
        default:
            break; // empty, boolean
        }
        // Empty text never reaches onCell, whatever the cell type.
        if (!text.isEmpty() && !onCell(cell.row, cell.col, text))
            return;
    }
}

} // namespace sheets::detail
