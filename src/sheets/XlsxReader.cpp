#include "sheets/XlsxReader.h"

#include "sheets/OrcusImport.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <orcus/measurement.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <cmath>
#include <unordered_map>

namespace ss = orcus::spreadsheet;

namespace sheets {

namespace {

// Empty formatted cells further than this beyond the last value or merge are not
// imported; some files claim formats for whole columns.
constexpr int kFormatSlackRows = 1000;
constexpr int kFormatSlackCols = 64;

// ---------------------------------------------------------------------------
// The zip package

// The parts of the xlsx package, read with orcus's zip reader. Entry names are
// matched without regard to case, as Excel does.
class Package {
public:
    explicit Package(const QByteArray& bytes)
        : m_stream(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), m_zip(&m_stream) {
        m_zip.load(); // throws on a damaged archive
        for (size_t i = 0; i < m_zip.get_file_entry_count(); ++i) {
            const std::string_view name = m_zip.get_file_entry_name(i);
            m_names.insert(QString::fromUtf8(name.data(), qsizetype(name.size())).toLower(), std::string(name));
        }
    }

    // The bytes of a part, or an empty array when it is missing or unreadable.
    QByteArray part(const QString& name) const {
        const auto it = m_names.constFind(name.toLower());
        if (it == m_names.constEnd())
            return {};
        std::vector<unsigned char> buf;
        try {
            if (!m_zip.read_file_entry(*it, buf))
                return {};
        } catch (...) {
            return {};
        }
        return QByteArray(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
    }

private:
    orcus::zip_archive_stream_blob m_stream;
    orcus::zip_archive m_zip;
    QHash<QString, std::string> m_names;
};

// "xl/workbook.xml" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml";
// targets starting with '/' are relative to the package root.
QString resolveTarget(const QString& baseDir, const QString& target) {
    QString path = target.startsWith(u'/') ? target.mid(1) : baseDir + target;
    // Collapse "a/../" and "./" segments.
    QStringList out;
    for (const QString& seg : path.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == u"..") {
            if (!out.isEmpty())
                out.removeLast();
        } else if (seg != u".") {
            out.append(seg);
        }
    }
    return out.join(u'/');
}

QString dirOf(const QString& partName) {
    const qsizetype slash = partName.lastIndexOf(u'/');
    return slash < 0 ? QString() : partName.left(slash + 1);
}

bool xmlBool(QStringView v) {
    return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0 || v.compare(u"on", Qt::CaseInsensitive) == 0;
}

// The value of an attribute by local name, whatever its namespace.
QStringView attr(const QXmlStreamReader& xml, QStringView localName) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName)
            return a.value();
    return {};
}

bool hasAttr(const QXmlStreamReader& xml, QStringView localName) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName)
            return true;
    return false;
}

struct Relationship {
    QString type;
    QString target;
};

// Relationship id -> (type, resolved target) from a .rels part.
QHash<QString, Relationship> readRelationships(const QByteArray& data, const QString& baseDir) {
    QHash<QString, Relationship> rels;
    QXmlStreamReader xml(data);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
            && attr(xml, u"TargetMode") != u"External")
            rels.insert(attr(xml, u"Id").toString(),
                        {attr(xml, u"Type").toString(), resolveTarget(baseDir, attr(xml, u"Target").toString())});
    }
    return rels;
}

QString relationshipTarget(const QHash<QString, Relationship>& rels, QStringView typeSuffix) {
    for (const Relationship& r : rels)
        if (r.type.endsWith(typeSuffix))
            return r.target;
    return {};
}

// ---------------------------------------------------------------------------
// xl/workbook.xml

struct SheetEntry {
    QString name;
    QString relId;
};

struct DefinedName {
    QString name;
    int localSheetId = -1;
    QString text;
};

struct WorkbookXml {
    QList<SheetEntry> sheets;
    QList<DefinedName> names;
};

WorkbookXml readWorkbookXml(const QByteArray& data) {
    WorkbookXml wb;
    QXmlStreamReader xml(data);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"sheet") {
            SheetEntry e;
            e.name = attr(xml, u"name").toString();
            // r:id; strict files use another namespace for the same attribute.
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                    e.relId = a.value().toString();
            wb.sheets.append(e);
        } else if (xml.name() == u"definedName") {
            DefinedName n;
            n.name = attr(xml, u"name").toString();
            bool ok = false;
            const int local = attr(xml, u"localSheetId").toInt(&ok);
            n.localSheetId = ok ? local : -1;
            n.text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            wb.names.append(n);
        }
    }
    return wb;
}

// Splits "'A b'!$A$1:$B$2,'A b'!$1:$2" into areas without their sheet prefixes.
QStringList definedNameAreas(const QString& text) {
    QStringList areas;
    QString current;
    bool inQuote = false;
    auto flush = [&] {
        // Drop the sheet prefix: everything up to the last '!' outside quotes.
        qsizetype bang = -1;
        bool q = false;
        for (qsizetype i = 0; i < current.size(); ++i) {
            if (current[i] == u'\'')
                q = !q;
            else if (current[i] == u'!' && !q)
                bang = i;
        }
        const QString ref = current.mid(bang + 1).trimmed();
        if (!ref.isEmpty())
            areas.append(ref);
        current.clear();
    };
    for (QChar c : text) {
        if (c == u'\'')
            inQuote = !inQuote;
        if (c == u',' && !inQuote) {
            flush();
            continue;
        }
        current.append(c);
    }
    flush();
    return areas;
}

// "$1:$3" -> rows 0..2
std::optional<RowSpan> parseRowSpan(const QString& ref) {
    static const QRegularExpression re(QStringLiteral(R"(^\$?(\d+):\$?(\d+)$)"));
    const auto m = re.match(ref);
    if (!m.hasMatch())
        return std::nullopt;
    RowSpan span{m.captured(1).toInt() - 1, m.captured(2).toInt() - 1};
    if (span.first > span.last)
        std::swap(span.first, span.last);
    return span.isValid() ? std::optional(span) : std::nullopt;
}

// "$A:$C" -> columns 0..2
std::optional<std::pair<int, int>> parseColumnSpan(const QString& ref) {
    static const QRegularExpression re(QStringLiteral(R"(^\$?([A-Za-z]+):\$?([A-Za-z]+)$)"));
    const auto m = re.match(ref);
    if (!m.hasMatch())
        return std::nullopt;
    int a = columnIndex(m.captured(1));
    int b = columnIndex(m.captured(2));
    if (a < 0 || b < 0)
        return std::nullopt;
    return std::pair(std::min(a, b), std::max(a, b));
}

// A print area: a cell range, whole rows or whole columns.
std::optional<CellRange> parseAreaRange(const QString& ref) {
    if (auto r = parseRangeRef(ref))
        return r;
    if (auto rows = parseRowSpan(ref))
        return CellRange{rows->first, 0, rows->last, kMaxColumns - 1};
    if (auto cols = parseColumnSpan(ref))
        return CellRange{0, cols->first, kMaxRows - 1, cols->second};
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// xl/styles.xml: what orcus 0.17 leaves out of its styles: the wrap-text flag,
// and underlines written as a bare <u/> (which means a single underline).

struct StyleExtras {
    std::vector<bool> wrap; // by cell format (xf) index
    std::vector<int> xfFont; // font index by xf index
    std::vector<bool> fontUnderlined; // by font index

    bool wraps(size_t xf) const { return xf < wrap.size() && wrap[xf]; }
    bool underlined(size_t xf) const {
        if (xf >= xfFont.size())
            return false;
        const int font = xfFont[xf];
        return font >= 0 && size_t(font) < fontUnderlined.size() && fontUnderlined[size_t(font)];
    }
};

StyleExtras readStyleExtras(const QByteArray& data) {
    StyleExtras extras;
    QXmlStreamReader xml(data);
    enum class In { Other, Fonts, CellXfs } in = In::Other;
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"fonts") {
                in = In::Fonts;
            } else if (name == u"cellXfs") {
                in = In::CellXfs;
            } else if (in == In::Fonts && name == u"font") {
                extras.fontUnderlined.push_back(false);
            } else if (in == In::Fonts && name == u"u" && !extras.fontUnderlined.empty()) {
                const QStringView val = attr(xml, u"val");
                extras.fontUnderlined.back() = val.isEmpty() || val != u"none";
            } else if (in == In::CellXfs && name == u"xf") {
                extras.wrap.push_back(false);
                bool ok = false;
                const int font = attr(xml, u"fontId").toInt(&ok);
                extras.xfFont.push_back(ok ? font : -1);
            } else if (in == In::CellXfs && name == u"alignment" && !extras.wrap.empty()) {
                extras.wrap.back() = xmlBool(attr(xml, u"wrapText"));
            }
        } else if (token == QXmlStreamReader::EndElement && (xml.name() == u"fonts" || xml.name() == u"cellXfs")) {
            in = In::Other;
        }
    }
    return extras;
}

// ---------------------------------------------------------------------------
// xl/worksheets/sheetN.xml: what orcus 0.17 does not import.

struct SheetXml {
    std::optional<CellRange> dimension;
    QList<CellRange> merges;
    double defaultRowHeight = -1;
    double defaultColWidth = -1; // as stored: characters including padding
    double baseColWidth = -1;
    PageSetup page;
};

SheetXml readSheetXml(const QByteArray& data) {
    SheetXml sx;
    PageSetup& page = sx.page;
    QXmlStreamReader xml(data);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"sheetData") {
            xml.skipCurrentElement(); // the cells come from orcus
        } else if (name == u"pageSetUpPr") {
            page.fitToPage = xmlBool(attr(xml, u"fitToPage"));
        } else if (name == u"dimension") {
            sx.dimension = parseRangeRef(attr(xml, u"ref"));
        } else if (name == u"sheetFormatPr") {
            bool ok = false;
            const double h = attr(xml, u"defaultRowHeight").toDouble(&ok);
            if (ok)
                sx.defaultRowHeight = h;
            const double w = attr(xml, u"defaultColWidth").toDouble(&ok);
            if (ok)
                sx.defaultColWidth = w;
            const double b = attr(xml, u"baseColWidth").toDouble(&ok);
            if (ok)
                sx.baseColWidth = b;
        } else if (name == u"mergeCell") {
            if (auto r = parseRangeRef(attr(xml, u"ref")))
                sx.merges.append(*r);
        } else if (name == u"printOptions") {
            page.centerHorizontally = xmlBool(attr(xml, u"horizontalCentered"));
            page.centerVertically = xmlBool(attr(xml, u"verticalCentered"));
        } else if (name == u"pageMargins") {
            PageMargins& m = page.margins;
            for (auto [key, field] : {std::pair{u"left", &m.left},
                                      {u"right", &m.right},
                                      {u"top", &m.top},
                                      {u"bottom", &m.bottom},
                                      {u"header", &m.header},
                                      {u"footer", &m.footer}}) {
                bool ok = false;
                const double v = attr(xml, key).toDouble(&ok);
                if (ok && v >= 0 && v < 100)
                    *field = v;
            }
        } else if (name == u"pageSetup") {
            page.orientation =
                attr(xml, u"orientation") == u"landscape" ? Orientation::Landscape : Orientation::Portrait;
            bool ok = false;
            const int paper = attr(xml, u"paperSize").toInt(&ok);
            if (ok && paper > 0)
                page.paperSize = paper;
            const int scale = attr(xml, u"scale").toInt(&ok);
            if (ok && scale >= 10 && scale <= 400)
                page.scale = scale;
            // Absent fitToWidth/fitToHeight mean 1 page.
            if (hasAttr(xml, u"fitToWidth")) {
                const int w = attr(xml, u"fitToWidth").toInt(&ok);
                page.fitToWidth = ok && w >= 0 ? w : 1;
            }
            if (hasAttr(xml, u"fitToHeight")) {
                const int h = attr(xml, u"fitToHeight").toInt(&ok);
                page.fitToHeight = ok && h >= 0 ? h : 1;
            }
        } else if (name == u"oddHeader") {
            page.header = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (name == u"oddFooter") {
            page.footer = xml.readElementText(QXmlStreamReader::SkipChildElements);
        }
    }
    return sx;
}

// ---------------------------------------------------------------------------
// Cell formats from orcus's styles

QColor toColor(const ss::color_t& c) {
    // All components zero is how orcus reports "automatic" or a theme colour.
    if (c.alpha == 0 && c.red == 0 && c.green == 0 && c.blue == 0)
        return {};
    return QColor(c.red, c.green, c.blue);
}

BorderLine toBorder(const ss::border_attrs_t& b) {
    BorderLine line;
    switch (b.style) {
    case ss::border_style_t::thin:
        line.style = BorderStyle::Thin;
        break;
    case ss::border_style_t::medium:
        line.style = BorderStyle::Medium;
        break;
    case ss::border_style_t::thick:
        line.style = BorderStyle::Thick;
        break;
    case ss::border_style_t::dashed:
    case ss::border_style_t::medium_dashed:
    case ss::border_style_t::dash_dot:
    case ss::border_style_t::dash_dot_dot:
    case ss::border_style_t::medium_dash_dot:
    case ss::border_style_t::medium_dash_dot_dot:
    case ss::border_style_t::slant_dash_dot:
    case ss::border_style_t::fine_dashed:
        line.style = BorderStyle::Dashed;
        break;
    case ss::border_style_t::dotted:
        line.style = BorderStyle::Dotted;
        break;
    case ss::border_style_t::double_border:
    case ss::border_style_t::double_thin:
        line.style = BorderStyle::Double;
        break;
    case ss::border_style_t::hair:
        line.style = BorderStyle::Hair;
        break;
    case ss::border_style_t::solid:
        line.style = BorderStyle::Thin;
        break;
    default:
        return line;
    }
    line.color = toColor(b.border_color);
    return line;
}

QString builtinNumberFormat(size_t id) {
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/?\?");
    case 14:
        return QStringLiteral("yyyy/m/d");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("yyyy/m/d h:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mmss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return QStringLiteral("General");
    }
}

class FormatConverter {
public:
    FormatConverter(const ss::styles& styles, StyleExtras extras) : m_styles(styles), m_extras(std::move(extras)) {
        // Cell formats name their number format by id, not by position in the store.
        for (size_t i = 0; i < styles.get_number_format_count(); ++i)
            if (const ss::number_format_t* nf = styles.get_number_format(i))
                if (!nf->format_string.empty())
                    m_codes[nf->identifier] =
                        QString::fromUtf8(nf->format_string.data(), qsizetype(nf->format_string.size()));
    }

    const CellFormat& format(size_t xf) {
        auto it = m_cache.find(xf);
        if (it == m_cache.end())
            it = m_cache.emplace(xf, convert(xf)).first;
        return it->second;
    }

private:
    CellFormat convert(size_t xf) const {
        CellFormat f;
        const ss::cell_format_t* cf = m_styles.get_cell_format(xf);
        if (!cf)
            return f;
        if (const ss::font_t* font = m_styles.get_font(cf->font)) {
            if (!font->name.empty())
                f.fontName = QString::fromUtf8(font->name.data(), qsizetype(font->name.size()));
            if (font->size > 0)
                f.fontSize = font->size;
            f.bold = font->bold;
            f.italic = font->italic;
            f.underline = font->underline_style != ss::underline_t::none;
            f.fontColor = toColor(font->color);
        }
        if (const ss::fill_t* fill = m_styles.get_fill(cf->fill)) {
            if (fill->pattern_type == ss::fill_pattern_t::solid)
                f.fillColor = toColor(fill->fg_color);
        }
        if (const ss::border_t* border = m_styles.get_border(cf->border)) {
            f.left = toBorder(border->left);
            f.right = toBorder(border->right);
            f.top = toBorder(border->top);
            f.bottom = toBorder(border->bottom);
        }
        const auto code = m_codes.find(cf->number_format);
        f.numberFormat = code != m_codes.end() ? code->second : builtinNumberFormat(cf->number_format);
        switch (cf->hor_align) {
        case ss::hor_alignment_t::left:
        case ss::hor_alignment_t::justified:
        case ss::hor_alignment_t::filled:
            f.hAlign = HAlign::Left;
            break;
        case ss::hor_alignment_t::center:
        case ss::hor_alignment_t::distributed:
            f.hAlign = HAlign::Center;
            break;
        case ss::hor_alignment_t::right:
            f.hAlign = HAlign::Right;
            break;
        default:
            f.hAlign = HAlign::General;
            break;
        }
        switch (cf->ver_align) {
        case ss::ver_alignment_t::top:
            f.vAlign = VAlign::Top;
            break;
        case ss::ver_alignment_t::middle:
        case ss::ver_alignment_t::justified:
        case ss::ver_alignment_t::distributed:
            f.vAlign = VAlign::Center;
            break;
        default:
            f.vAlign = VAlign::Bottom;
            break;
        }
        f.wrapText = m_extras.wraps(xf);
        f.underline = f.underline || m_extras.underlined(xf);
        return f;
    }

    const ss::styles& m_styles;
    StyleExtras m_extras;
    std::unordered_map<size_t, QString> m_codes;
    std::unordered_map<size_t, CellFormat> m_cache;
};

// ---------------------------------------------------------------------------
// Sizes

// Column widths in the files count characters of the workbook's default font
// ("maximum digit width" in pixels, mdw) and include 5 pixels of padding. The
// sheet model counts the characters of Excel's standard font (7-pixel digits),
// which is also what the saved files use, so widths are carried over in pixels.
double pixelsToShownWidth(double pixels) {
    const double shown = pixels >= 12.0 ? (pixels - 5.0) / 7.0 : pixels / 12.0;
    return std::round(std::max(0.0, shown) * 100.0) / 100.0;
}

double storedWidthToShown(double stored, int mdw) { return pixelsToShownWidth(std::round(stored * mdw)); }

// The default column width when the file gives only (or not even) a base width:
// base characters plus padding, rounded up to a multiple of 8 pixels.
double baseWidthToShown(double base, int mdw) { return pixelsToShownWidth(std::ceil((base * mdw + 5.0) / 8.0) * 8.0); }

// Digit width in pixels at 96 dpi of a workbook's default font, as Excel uses it.
// Windows renders the CJK fonts at whole-pixel sizes with digits half an em wide,
// which makes 11-point 宋体 8 pixels where 11-point Calibri is 7.
int maxDigitWidth(const QString& font, double points) {
    if (!(points > 0))
        points = 11;
    static const QStringList cjk = {
        QStringLiteral("宋体"),    QStringLiteral("新宋体"),   QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"), QStringLiteral("等线"),     QStringLiteral("DengXian"),
        QStringLiteral("黑体"),    QStringLiteral("SimHei"),   QStringLiteral("仿宋"),
        QStringLiteral("楷体"),    QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")};
    const double pixels = std::round(points * 96.0 / 72.0);
    if (cjk.contains(font, Qt::CaseInsensitive))
        return std::max(4, int(std::ceil(pixels / 2.0)));
    if (font.compare(u"Calibri", Qt::CaseInsensitive) == 0)
        return std::max(4, int(std::lround(points * 7.0 / 11.0)));
    // Latin fonts: digits are a little over half an em.
    return std::max(4, int(std::lround(points * 96.0 / 72.0 * 0.55)));
}

double twipsToShownWidth(double twips, int mdw) {
    // orcus converts the file's width to twips at its own fixed digit width.
    static const double twipsPerDigit =
        orcus::convert(1.0, orcus::length_unit_t::xlsx_column_digit, orcus::length_unit_t::twip);
    return storedWidthToShown(twips / twipsPerDigit, mdw);
}

void importSizes(const ss::sheet& src, Sheet& dst, int lastRow, int mdw) {
    const ss::col_width_t noWidth = ss::get_default_column_width();
    for (ss::col_t col = 0; col < kMaxColumns;) {
        ss::col_t first = col, end = col + 1;
        const ss::col_width_t w = src.get_col_width(col, &first, &end);
        ss::col_t hiddenFirst = col, hiddenEnd = col + 1;
        const bool hidden = src.is_col_hidden(col, &hiddenFirst, &hiddenEnd);
        end = std::min({end, hiddenEnd, ss::col_t(kMaxColumns)});
        if (end <= col)
            end = col + 1;
        if (hidden || w != noWidth) {
            const double shown = hidden ? 0.0 : twipsToShownWidth(w, mdw);
            for (ss::col_t c = col; c < end; ++c)
                dst.setColumnWidth(c, shown);
        }
        col = end;
    }

    const ss::row_height_t noHeight = ss::get_default_row_height();
    for (ss::row_t row = 0; row <= lastRow;) {
        ss::row_t first = row, end = row + 1;
        const ss::row_height_t h = src.get_row_height(row, &first, &end);
        ss::row_t hiddenFirst = row, hiddenEnd = row + 1;
        const bool hidden = src.is_row_hidden(row, &hiddenFirst, &hiddenEnd);
        end = std::min({end, hiddenEnd, ss::row_t(lastRow + 1)});
        if (end <= row)
            end = row + 1;
        if (hidden || h != noHeight) {
            const double points = hidden ? 0.0 : h / 20.0; // twips
            for (ss::row_t r = row; r < end; ++r)
                dst.setRowHeight(r, points);
        }
        row = end;
    }
}

CellRange unite(const CellRange& a, const CellRange& b) {
    return {std::min(a.firstRow, b.firstRow), std::min(a.firstCol, b.firstCol), std::max(a.lastRow, b.lastRow),
            std::max(a.lastCol, b.lastCol)};
}

} // namespace

Result<Workbook> openXlsx(const QString& path) {
    using R = Result<Workbook>;
    auto bytes = detail::readWholeFile(path);
    if (!bytes)
        return R::failure(bytes.error());
    const detail::FileKind kind = detail::detectKind(bytes.value());
    if (kind == detail::FileKind::Ods || kind == detail::FileKind::Xls)
        return R::failure(QStringLiteral("文件“%1”不是 xlsx 格式，请在 Excel 中另存为 .xlsx 后再打开。")
                              .arg(QFileInfo(path).fileName()));
    if (kind != detail::FileKind::Xlsx)
        return R::failure(detail::damagedFileError(path));

    auto loaded = detail::loadDocument(bytes.value(), kind, path);
    if (!loaded)
        return R::failure(loaded.error());
    const ss::document& doc = *loaded.value();

    // What orcus does not import comes from the package's XML parts.
    WorkbookXml wbXml;
    QHash<QString, QString> sheetParts; // sheet name -> part name
    StyleExtras styleExtras;
    std::optional<Package> package;
    try {
        package.emplace(bytes.value());
        const auto rootRels = readRelationships(package->part(QStringLiteral("_rels/.rels")), {});
        QString wbPart = relationshipTarget(rootRels, u"/officeDocument");
        if (wbPart.isEmpty())
            wbPart = QStringLiteral("xl/workbook.xml");
        wbXml = readWorkbookXml(package->part(wbPart));
        const QString wbDir = dirOf(wbPart);
        const auto wbRels = readRelationships(
            package->part(wbDir + QStringLiteral("_rels/") + wbPart.mid(wbDir.size()) + QStringLiteral(".rels")),
            wbDir);
        for (const SheetEntry& e : std::as_const(wbXml.sheets))
            if (wbRels.contains(e.relId))
                sheetParts.insert(e.name, wbRels.value(e.relId).target);
        styleExtras = readStyleExtras(package->part(relationshipTarget(wbRels, u"/styles")));
    } catch (...) {
        return R::failure(detail::damagedFileError(path));
    }

    Workbook book;
    // Column widths depend on the workbook's default font: the first font.
    int mdw = 7;
    if (const ss::font_t* font = doc.get_styles().get_font(0))
        mdw = maxDigitWidth(QString::fromUtf8(font->name.data(), qsizetype(font->name.size())), font->size);
    FormatConverter formats(doc.get_styles(), std::move(styleExtras));
    for (size_t i = 0; i < doc.get_sheet_count(); ++i) {
        const ss::sheet* src = doc.get_sheet(ss::sheet_t(i));
        if (!src)
            continue;
        const std::string_view nameView = doc.get_sheet_name(ss::sheet_t(i));
        Sheet& sheet = book.addSheet(QString::fromUtf8(nameView.data(), qsizetype(nameView.size())));

        SheetXml sx;
        if (sheetParts.contains(sheet.name()))
            sx = readSheetXml(package->part(sheetParts.value(sheet.name())));
        PageSetup& page = sx.page;
        // Print area and title rows are workbook-level names tied to a sheet.
        for (const DefinedName& n : std::as_const(wbXml.names)) {
            if (n.localSheetId < 0 || n.localSheetId >= wbXml.sheets.size()
                || wbXml.sheets[n.localSheetId].name != sheet.name())
                continue;
            const QStringList areas = definedNameAreas(n.text);
            if (n.name.compare(u"_xlnm.Print_Area", Qt::CaseInsensitive) == 0) {
                for (const QString& a : areas)
                    if (auto r = parseAreaRange(a)) {
                        page.printArea = r;
                        break;
                    }
            } else if (n.name.compare(u"_xlnm.Print_Titles", Qt::CaseInsensitive) == 0) {
                for (const QString& a : areas)
                    if (auto rows = parseRowSpan(a))
                        page.printTitleRows = rows;
            }
        }
        sheet.pageSetup() = page;
        if (sx.defaultRowHeight > 0)
            sheet.setDefaultRowHeight(sx.defaultRowHeight);
        if (sx.defaultColWidth > 0)
            sheet.setDefaultColumnWidth(storedWidthToShown(sx.defaultColWidth, mdw));
        else
            sheet.setDefaultColumnWidth(baseWidthToShown(sx.baseColWidth > 0 ? sx.baseColWidth : 8.0, mdw));

        for (const CellRange& m : std::as_const(sx.merges))
            sheet.addMerge(m);

        detail::forEachCellText(doc, int(i), [&](int row, int col, const QString& text) {
            sheet.setValue(row, col, text);
            return true;
        });

        // Formats: every cell of the used part of the sheet, so that bordered or
        // filled empty cells keep their look.
        std::optional<CellRange> content;
        const ixion::abs_range_t data = src->get_data_range();
        if (data.valid() && data.first.row >= 0 && data.first.column >= 0)
            content = CellRange{0, 0, data.last.row, data.last.column};
        for (const CellRange& m : std::as_const(sx.merges))
            content = content ? unite(*content, m) : m;
        std::optional<CellRange> extent = content;
        if (sx.dimension) {
            CellRange dim = *sx.dimension;
            const int rowLimit = (content ? content->lastRow : 0) + kFormatSlackRows;
            const int colLimit = (content ? content->lastCol : 0) + kFormatSlackCols;
            dim.lastRow = std::min(dim.lastRow, rowLimit);
            dim.lastCol = std::min(dim.lastCol, colLimit);
            if (dim.isValid())
                extent = extent ? unite(*extent, dim) : dim;
        }
        // Rows beyond the content keep their heights for a while: templates leave
        // blank rows of set height for the application to fill.
        const int lastRow = std::min((extent ? extent->lastRow : 0) + kFormatSlackRows, kMaxRows - 1);
        if (extent) {
            for (int r = 0; r <= extent->lastRow; ++r) {
                for (int c = 0; c <= extent->lastCol; ++c) {
                    const size_t xf = src->get_cell_format(r, c);
                    if (xf == 0 && sheet.value(r, c).isEmpty())
                        continue;
                    const CellFormat& f = formats.format(xf);
                    if (!(f == CellFormat{}))
                        sheet.setFormat(r, c, f);
                }
            }
        }
        importSizes(*src, sheet, lastRow, mdw);
    }
    if (book.sheetCount() == 0)
        return R::failure(QStringLiteral("文件“%1”中没有工作表。").arg(QFileInfo(path).fileName()));
    return book;
}

} // namespace sheets
