/*
 * Reads three xlsx XML parts with QXmlStreamReader into plain structs: the workbook part's sheet
 * list and defined names, the styles part's wrap flag and font index per cell format together with
 * the underline flag per font, and a sheet part's dimension, merges, default sizes and page setup.
 * Each reader makes one pass over start elements and stops at the end or at the first XML error,
 * returning whatever it had collected by then. applyPrintNames takes the result of
 * readWorkbookXml, resolves each print name's localSheetId through its sheet list, and writes the
 * print area and title rows, two fields readSheetXml never sets.
 */
#include "sheets/XlsxXmlParts.h"

#include "sheets/XmlAttributes.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <utility>

namespace sheets::detail {

namespace {

// Splits "'A b'!$A$1:$B$2,'A b'!$1:$2" into areas without their sheet prefixes.
QStringList definedNameAreas(const QString& text) {
    QStringList areas;
    QString current;
    // Tracks quoted sheet names so that a comma inside one, as in 'A,b'!$A$1, does not split the
    // area.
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
        // Empty pieces, such as the one after a trailing comma, are dropped.
        if (!ref.isEmpty())
            areas.append(ref);
        current.clear();
    };
    for (QChar c : text) {
        // An escaped quote written as '' toggles twice, so the state returns to "inside" before
        // any comma can be seen.
        if (c == u'\'')
            inQuote = !inQuote;
        if (c == u',' && !inQuote) {
            flush();
            continue;
        }
        current.append(c);
    }
    // The text after the last comma is still pending, so it has to be flushed here.
    flush();
    return areas;
}

// "$1:$3" -> rows 0..2
std::optional<RowSpan> parseRowSpan(const QString& ref) {
    // Compiled once and shared across calls. "5:2" is swapped to rows 1..4, and a row number of 0
    // becomes -1, which is left for RowSpan::isValid to judge.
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
    // A negative index from columnIndex counts as a failed parse. "$C:$A" gives columns 0..2.
    int a = columnIndex(m.captured(1));
    int b = columnIndex(m.captured(2));
    if (a < 0 || b < 0)
        return std::nullopt;
    return std::pair(std::min(a, b), std::max(a, b));
}

// A print area: a cell range, whole rows or whole columns.
std::optional<CellRange> parseAreaRange(const QString& ref) {
    // Tried in a fixed order: a cell range first, then whole rows (spanning every column up to
    // kMaxColumns - 1), then whole columns (spanning every row).
    if (auto r = parseRangeRef(ref))
        return r;
    if (auto rows = parseRowSpan(ref))
        return CellRange{rows->first, 0, rows->last, kMaxColumns - 1};
    if (auto cols = parseColumnSpan(ref))
        return CellRange{0, cols->first, kMaxRows - 1, cols->second};
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------
// xl/workbook.xml

WorkbookXml readWorkbookXml(const QByteArray& data) {
    WorkbookXml wb;
    QXmlStreamReader xml(data);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Sheets are appended in document order, so a definedName's localSheetId can index this
        // list directly.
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
            // A missing or non-numeric localSheetId fails toInt and becomes -1, which means a
            // workbook-wide name.
            n.localSheetId = ok ? local : -1;
            // Reads the reference text and leaves the reader on the element's end tag.
            n.text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            wb.names.append(n);
        }
    }
    return wb;
}

void applyPrintNames(const WorkbookXml& workbook, const QString& sheetName, PageSetup& page) {
    for (const DefinedName& n : std::as_const(workbook.names)) {
        // Skips workbook-wide names, indexes outside the sheet list, and names that belong to
        // another sheet.
        if (n.localSheetId < 0 || n.localSheetId >= workbook.sheets.size()
            || workbook.sheets[n.localSheetId].name != sheetName)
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
}

// ---------------------------------------------------------------------------
// xl/styles.xml

StyleExtras readStyleExtras(const QByteArray& data) {
    StyleExtras extras;
    QXmlStreamReader xml(data);
    // Tracks which section is open, so that font elements under dxfs and xf elements under
    // cellStyleXfs, both read while in Other, are not counted.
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
                // One entry per font in document order, so the vector index equals the fontId that
                // xf elements use.
                extras.fontUnderlined.push_back(false);
            } else if (in == In::Fonts && name == u"u" && !extras.fontUnderlined.empty()) {
                const QStringView val = attr(xml, u"val");
                // A bare <u/> with no val means a single underline and counts as true; only
                // val="none" is false.
                extras.fontUnderlined.back() = val.isEmpty() || val != u"none";
            } else if (in == In::CellXfs && name == u"xf") {
                // wrap and xfFont are pushed together so both stay indexed by xf. A missing fontId
                // is stored as -1, which underlined() treats as not underlined.
                extras.wrap.push_back(false);
                bool ok = false;
                const int font = attr(xml, u"fontId").toInt(&ok);
                extras.xfFont.push_back(ok ? font : -1);
            } else if (in == In::CellXfs && name == u"alignment" && !extras.wrap.empty()) {
                // Applies to the most recent xf, which is the one this alignment element belongs
                // to.
                extras.wrap.back() = xmlBool(attr(xml, u"wrapText"));
            }
        } else if (token == QXmlStreamReader::EndElement && (xml.name() == u"fonts" || xml.name() == u"cellXfs")) {
            in = In::Other;
        }
    }
    return extras;
}

// ---------------------------------------------------------------------------
// xl/worksheets/sheetN.xml

SheetXml readSheetXml(const QByteArray& data) {
    SheetXml sx;
    PageSetup& page = sx.page;
    QXmlStreamReader xml(data);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"sheetData") {
            // Skipping the cells keeps this pass from walking every row of a large sheet.
            xml.skipCurrentElement(); // the cells come from orcus
        } else if (name == u"pageSetUpPr") {
            page.fitToPage = xmlBool(attr(xml, u"fitToPage"));
        } else if (name == u"dimension") {
            // Stays nullopt when the ref does not parse.
            sx.dimension = parseRangeRef(attr(xml, u"ref"));
        } else if (name == u"sheetFormatPr") {
            bool ok = false;
            // Each default is set only when its attribute parses; otherwise it keeps -1, which
            // means none was given.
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
                // A margin that is negative, 100 or more, or not a number leaves that field at its
                // PageSetup default.
                if (ok && v >= 0 && v < 100)
                    *field = v;
            }
        } else if (name == u"pageSetup") {
            // Any value other than "landscape", including an absent attribute, gives Portrait.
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
                // A value that is present but not a number, or is negative, falls back to 1. A
                // value of 0 is kept as given.
                page.fitToWidth = ok && w >= 0 ? w : 1;
            }
            if (hasAttr(xml, u"fitToHeight")) {
                const int h = attr(xml, u"fitToHeight").toInt(&ok);
                page.fitToHeight = ok && h >= 0 ? h : 1;
            }
        } else if (name == u"oddHeader") {
            // The header text is stored raw, with its formatting codes left as they are.
            page.header = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (name == u"oddFooter") {
            page.footer = xml.readElementText(QXmlStreamReader::SkipChildElements);
        }
    }
    return sx;
}

} // namespace sheets::detail
