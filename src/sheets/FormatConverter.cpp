/*
 * Turns orcus cell formats (xf entries) into the sheet model's CellFormat. Font, solid fill
 * colour, four border lines, number format code and alignment come from orcus's style store; wrap
 * text and an extra underline come from StyleExtras. The constructor first indexes the workbook's
 * own number format codes by id. format() converts each xf the first time it is asked for and
 * serves later calls from a cache. Values orcus leaves unset, or that the model has no match for,
 * fall back to CellFormat's defaults, to "General" or to the nearest model style.
 */
#include "sheets/FormatConverter.h"

#include <orcus/spreadsheet/styles.hpp>

namespace ss = orcus::spreadsheet;

namespace sheets::detail {

namespace {

QColor toColor(const ss::color_t& c) {
    // All components zero is how orcus reports "automatic" or a theme colour.
    if (c.alpha == 0 && c.red == 0 && c.green == 0 && c.blue == 0)
        return {};
    return QColor(c.red, c.green, c.blue);
}

// Many orcus styles fold into fewer model styles: every dashed and dash-dot kind becomes Dashed,
// both double kinds become Double, and solid becomes Thin. Any other style, none included, returns
// a default BorderLine without reading its colour.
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

// Codes for built-in number format ids that a cell format may name without the workbook listing
// them; ids missing from this table read as "General".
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

} // namespace

// Entries with an empty format string are skipped, so such an id falls back to builtinNumberFormat
// in convert(). A later entry with the same id replaces an earlier one.
FormatConverter::FormatConverter(const ss::styles& styles, StyleExtras extras)
    : m_styles(styles), m_extras(std::move(extras)) {
    // Cell formats name their number format by id, not by position in the store.
    for (size_t i = 0; i < styles.get_number_format_count(); ++i)
        if (const ss::number_format_t* nf = styles.get_number_format(i))
            if (!nf->format_string.empty())
                m_codes[nf->identifier] =
                    QString::fromUtf8(nf->format_string.data(), qsizetype(nf->format_string.size()));
}

// The returned reference stays valid while later xfs are added, because std::unordered_map keeps
// element references across inserts and rehashes, and nothing is ever erased from m_cache.
const CellFormat& FormatConverter::format(size_t xf) {
    auto it = m_cache.find(xf);
    if (it == m_cache.end())
        it = m_cache.emplace(xf, convert(xf)).first;
    return it->second;
}

CellFormat FormatConverter::convert(size_t xf) const {
    CellFormat f;
    const ss::cell_format_t* cf = m_styles.get_cell_format(xf);
    // An xf index orcus does not know gives a default CellFormat.
    if (!cf)
        return f;
    if (const ss::font_t* font = m_styles.get_font(cf->font)) {
        if (!font->name.empty())
            f.fontName = QString::fromUtf8(font->name.data(), qsizetype(font->name.size()));
        // A font size of zero or below keeps CellFormat's default size.
        if (font->size > 0)
            f.fontSize = font->size;
        f.bold = font->bold;
        f.italic = font->italic;
        f.underline = font->underline_style != ss::underline_t::none;
        f.fontColor = toColor(font->color);
    }
    if (const ss::fill_t* fill = m_styles.get_fill(cf->fill)) {
        // Only a solid fill shows as a cell colour; pattern fills leave fillColor at its default.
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
    // A code from the workbook wins over the built-in table, so a file that redefines a built-in
    // id keeps its own code.
    f.numberFormat = code != m_codes.end() ? code->second : builtinNumberFormat(cf->number_format);
    // Justified and filled text map to Left and distributed text to Center; general and any other
    // value become HAlign::General.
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
    // Anything neither top nor centred, unset included, reads as bottom.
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
    // An underline from either source counts: orcus's underline style or StyleExtras for the same
    // xf.
    f.underline = f.underline || m_extras.underlined(xf);
    return f;
}

} // namespace sheets::detail
