#pragma once

// Internal to the sheets library: what orcus 0.17 does not import from an xlsx
// package, read from the XML parts themselves: the sheet list and defined names
// of xl/workbook.xml, the wrap-text and bare-underline flags of xl/styles.xml,
// and the dimension, merges, default sizes and page setup of each sheet part.
// Not for use outside src/sheets.

#include "sheets/Workbook.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace sheets::detail {

// xl/workbook.xml

struct SheetEntry {
    QString name;
    QString relId; // the relationship naming the sheet's part
};

struct DefinedName {
    QString name;
    int localSheetId = -1; // index into the sheet list; -1 for a workbook-wide name
    QString text;
};

struct WorkbookXml {
    QList<SheetEntry> sheets;
    QList<DefinedName> names;
};

WorkbookXml readWorkbookXml(const QByteArray& data);

// Sets the print area and print title rows of `page` from the workbook's names
// "_xlnm.Print_Area" and "_xlnm.Print_Titles" tied to the sheet `sheetName`.
// Areas that are not cell ranges, whole rows or whole columns are ignored; of
// the print titles only the rows are kept.
void applyPrintNames(const WorkbookXml& workbook, const QString& sheetName, PageSetup& page);

// xl/styles.xml: what orcus leaves out of its styles: the wrap-text flag, and
// underlines written as a bare <u/> (which means a single underline).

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

StyleExtras readStyleExtras(const QByteArray& data);

// xl/worksheets/sheetN.xml: everything but the cells, which come from orcus.

struct SheetXml {
    std::optional<CellRange> dimension;
    QList<CellRange> merges;
    double defaultRowHeight = -1; // points; negative when the part gives none
    double defaultColWidth = -1; // as stored: characters including padding
    double baseColWidth = -1;
    PageSetup page; // without the print area and print titles, which are workbook names
};

SheetXml readSheetXml(const QByteArray& data);

} // namespace sheets::detail
