#pragma once

#include "sheets/CellRef.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace sheets {

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class BorderStyle { None, Thin, Medium, Thick, Dashed, Dotted, Double, Hair };

// One side of a cell border. An invalid colour means "automatic" (black).
struct BorderLine {
    BorderStyle style = BorderStyle::None;
    QColor color;

    bool operator==(const BorderLine&) const = default;
};

// How one cell looks. The defaults are those of a new Excel workbook, so a cell
// without a format of its own compares equal to CellFormat{}.
// Colours: an invalid QColor means "automatic" for text and borders and "no fill" for fills.
struct CellFormat {
    QString fontName = QStringLiteral("Calibri");
    double fontSize = 11.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor fontColor;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrapText = false;
    QColor fillColor;
    BorderLine left;
    BorderLine right;
    BorderLine top;
    BorderLine bottom;
    QString numberFormat = QStringLiteral("General"); // e.g. "@" for text

    // Sets the same style and colour on all four sides.
    void setBorders(BorderStyle style, const QColor& color = {});

    bool operator==(const CellFormat&) const = default;
};

size_t qHash(const CellFormat& format, size_t seed = 0);

enum class Orientation { Portrait, Landscape };

// Page margins in inches; the defaults are Excel's.
struct PageMargins {
    double left = 0.7;
    double right = 0.7;
    double top = 0.75;
    double bottom = 0.75;
    double header = 0.3;
    double footer = 0.3;

    bool operator==(const PageMargins&) const = default;
};

// A run of whole rows, inclusive, 0-based.
struct RowSpan {
    int first = 0;
    int last = -1;

    bool isValid() const { return first >= 0 && last >= first && last < kMaxRows; }
    bool operator==(const RowSpan&) const = default;
};

// How a sheet is printed.
struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    // Excel paper code: 9 = A4, 8 = A3, 11 = A5, 1 = Letter. Files that name no
    // paper are taken as A4.
    int paperSize = 9;
    PageMargins margins;
    int scale = 100; // percent, used when fitToPage is false
    // When fitToPage is set the sheet is shrunk to at most fitToWidth pages across
    // and fitToHeight pages down; 0 leaves that direction unconstrained.
    bool fitToPage = false;
    int fitToWidth = 1;
    int fitToHeight = 1;
    bool centerHorizontally = false;
    bool centerVertically = false;
    std::optional<CellRange> printArea;
    std::optional<RowSpan> printTitleRows; // repeated at the top of every page
    QString header; // Excel header/footer codes: &L &C &R sections, &P page, &N pages, ...
    QString footer;

    bool operator==(const PageSetup&) const = default;
};

// A chart drawn from a sheet's own cells.
enum class ChartType { Column, Line };

// One series of a chart: its figures and the labels along the axis, each a
// single row or column of the chart's sheet.
struct ChartSeries {
    QString name; // the legend text
    CellRange categories;
    CellRange values;

    bool operator==(const ChartSeries&) const = default;
};

struct Chart {
    ChartType type = ChartType::Column;
    QString title;
    QString categoryTitle; // the axis along the categories
    QString valueTitle; // the axis of the figures
    QString valueFormat; // number format of that axis ("0%"); empty for the figures' own
    std::vector<ChartSeries> series;
    CellAddress anchor; // the cell under the chart's top left corner
    int width = 576; // pixels
    int height = 320;

    bool operator==(const Chart&) const = default;
};

// One worksheet: text cells with formats, column widths, row heights, merged
// ranges and page setup. Rows and columns are 0-based. Coordinates outside the
// largest possible sheet are ignored by the setters and read as empty.
class Sheet {
public:
    explicit Sheet(QString name = {});

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Number of rows up to the last one holding a value, a format, a custom height or a merge.
    int rowCount() const;
    // Number of columns up to the last one holding a value, a format or a merge.
    int columnCount() const;
    // The cells holding a value, a format or a merge; nullopt for an empty sheet.
    std::optional<CellRange> usedRange() const;

    // Text of a cell; empty when the cell is empty or outside the sheet.
    QString value(int row, int col) const;
    QString value(CellAddress cell) const { return value(cell.row, cell.col); }
    // Sets the text of a cell, keeping its format.
    void setValue(int row, int col, const QString& text);
    void setValue(CellAddress cell, const QString& text) { setValue(cell.row, cell.col, text); }

    // A cell holding a number: `text` is what the sheet shows and prints, the
    // value is what a saved workbook holds (and what its charts draw). Setting
    // a value makes the cell a text again.
    void setNumber(int row, int col, double value, const QString& text);
    // The number of a cell set by setNumber(); nullopt for a text.
    std::optional<double> number(int row, int col) const;

    // The charts of the sheet, in the order they were added. Row operations
    // leave them where they are.
    const std::vector<Chart>& charts() const { return m_charts; }
    void addChart(Chart chart) { m_charts.push_back(std::move(chart)); }

    // Format of a cell; the default format for cells without one.
    const CellFormat& format(int row, int col) const;
    const CellFormat& format(CellAddress cell) const { return format(cell.row, cell.col); }
    // Sets the format of a cell, keeping its text.
    void setFormat(int row, int col, const CellFormat& format);
    void setFormat(CellAddress cell, const CellFormat& format) { setFormat(cell.row, cell.col, format); }
    // Sets the same format on every cell of a range.
    void setFormat(const CellRange& range, const CellFormat& format);

    // Identifier of a cell's format within this sheet (0 = default format).
    int formatId(int row, int col) const;
    // The format with the given identifier; the default format for unknown identifiers.
    const CellFormat& formatById(int id) const;
    // Number of distinct formats known to this sheet, the default one included.
    int formatCount() const { return int(m_formats.size()); }

    // Column width in Excel character units as Excel shows them for its standard
    // font (default 8.43): w characters are w * 7 + 5 pixels at 96 dpi. Files made
    // with another default font are converted on opening so the pixels stay the same.
    double columnWidth(int col) const;
    void setColumnWidth(int col, double width);
    // True when the column has a width of its own rather than the default.
    bool hasCustomColumnWidth(int col) const;
    double defaultColumnWidth() const { return m_defaultColumnWidth; }
    void setDefaultColumnWidth(double width);

    // Row height in points (default 15).
    double rowHeight(int row) const;
    void setRowHeight(int row, double points);
    // True when the row has a height of its own rather than the default.
    bool hasCustomRowHeight(int row) const;
    double defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(double points);

    // Merged ranges in the order they were added.
    const QList<CellRange>& merges() const { return m_merges; }
    // Merges a range; false (and nothing changes) for a single cell, an invalid
    // range or one overlapping an existing merge.
    bool addMerge(const CellRange& range);
    // Removes the merge with exactly this range; false when there is none.
    bool removeMerge(const CellRange& range);
    // The merge covering a cell, if any.
    std::optional<CellRange> mergeAt(int row, int col) const;

    PageSetup& pageSetup() { return m_pageSetup; }
    const PageSetup& pageSetup() const { return m_pageSetup; }

    // Row operations. Rows below move; merges, the print area, the print title
    // rows and row heights follow them. The templates hold no formulas, so no
    // cell references need adjusting.

    // Copies a row (values, formats, height and the merges lying within it) to this sheet's clipboard.
    void copyRow(int src);
    // True when copyRow() has filled the clipboard.
    bool hasCopiedRow() const { return m_clipboard.has_value(); }
    // Inserts `count` empty rows of default height before row `at`.
    void insertRows(int at, int count = 1);
    // Inserts the copied row before row `at`, like Excel's "insert copied cells";
    // false when nothing was copied.
    bool insertCopiedRow(int at);
    // Deletes `count` rows starting at `at`. Merges wholly inside disappear; merges
    // partly inside shrink.
    void deleteRows(int at, int count = 1);
    // Gives row `dst` the cell formats, height and single-row merges of row `src`;
    // values stay.
    void copyRowFormat(int src, int dst);

private:
    struct Cell {
        QString value;
        int format = 0;
        std::optional<double> number;
    };
    struct Row {
        std::vector<Cell> cells;
        double height = -1; // negative: default height
    };
    struct CopiedRow {
        Row row;
        QList<std::pair<int, int>> merges; // column spans of single-row merges
    };

    Cell* cellForWrite(int row, int col);
    const Cell* cellAt(int row, int col) const;
    int internFormat(const CellFormat& format);
    bool rowIsEmpty(const Row& row) const;

    QString m_name;
    std::vector<Row> m_rows;
    std::vector<CellFormat> m_formats; // [0] is the default format
    QHash<CellFormat, int> m_formatIds;
    std::vector<double> m_columnWidths; // negative: default width
    double m_defaultColumnWidth = 8.43;
    double m_defaultRowHeight = 15.0;
    QList<CellRange> m_merges;
    PageSetup m_pageSetup;
    std::optional<CopiedRow> m_clipboard;
    std::vector<Chart> m_charts;
};

// A workbook: an ordered list of sheets. Names must be unique (ignoring case)
// for the workbook to be saved.
class Workbook {
public:
    int sheetCount() const { return int(m_sheets.size()); }
    // The sheet at `index`, or nullptr when out of range.
    Sheet* sheetAt(int index);
    const Sheet* sheetAt(int index) const;
    // The sheet with this name (ignoring case, as Excel does), or nullptr.
    Sheet* sheetByName(const QString& name);
    const Sheet* sheetByName(const QString& name) const;
    // Index of the sheet with this name (ignoring case), or -1.
    int indexOf(const QString& name) const;
    // Appends a sheet; references to other sheets stay valid.
    Sheet& addSheet(const QString& name);
    // Removes the sheet at `index`; false when out of range.
    bool removeSheet(int index);

private:
    std::deque<Sheet> m_sheets;
};

} // namespace sheets
