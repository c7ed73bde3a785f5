#include "sheets/ValueReader.h"

#include "sheets/OrcusImport.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace sheets {

namespace {

constexpr int kProgressEvery = 256;

void dropTrailingEmpty(QStringList &cells)
{
    while (!cells.isEmpty() && cells.constLast().isEmpty())
        cells.removeLast();
}

// Reads an .xls (BIFF) workbook's first sheet with FreeXL.
Result<int> readXls(const QString &path, const RowHandler &onRow, const RowProgress &progress)
{
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // FreeXL wants the handle closed even when opening failed.
    struct Closer
    {
        const void *&h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    if (opened != FREEXL_OK || !handle)
        return Result<int>::failure(detail::damagedFileError(path));

    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        return Result<int>::failure(detail::damagedFileError(path));

    int handed = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            QString text;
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
        if (progress && (r + 1) % kProgressEvery == 0)
            progress(int(r + 1));
        if (cells.isEmpty())
            continue;
        ++handed;
        if (!onRow(int(r), cells))
            break;
    }
    if (progress)
        progress(int(rows));
    return handed;
}

// Reads an .xlsx or .ods workbook's first sheet with orcus.
Result<int> readWithOrcus(const QByteArray &bytes, detail::FileKind kind, const QString &path,
                          const RowHandler &onRow, const RowProgress &progress)
{
    auto loaded = detail::loadDocument(bytes, kind, path, progress);
    if (!loaded)
        return Result<int>::failure(loaded.error());

    int handed = 0;
    int currentRow = -1;
    QStringList cells;
    bool stopped = false;
    auto flush = [&] {
        if (currentRow < 0)
            return;
        dropTrailingEmpty(cells);
        if (!cells.isEmpty()) {
            ++handed;
            stopped = !onRow(currentRow, cells);
        }
        cells.clear();
    };
    detail::forEachCellText(loaded.value(), 0, [&](int row, int col, const QString &text) {
        if (row != currentRow) {
            flush();
            if (stopped)
                return false;
            currentRow = row;
        }
        while (cells.size() < col)
            cells.append(QString());
        cells.append(text);
        return true;
    });
    if (!stopped)
        flush();
    return handed;
}

} // namespace

Result<int> readFirstSheetRows(const QString &path, const RowHandler &onRow,
                               const RowProgress &progress)
{
    auto bytes = detail::readWholeFile(path);
    if (!bytes)
        return Result<int>::failure(bytes.error());
    const RowHandler handler = onRow ? onRow : [](int, const QStringList &) { return true; };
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
    if (suffix == u"xlsx" || suffix == u"xls" || suffix == u"ods")
        return Result<int>::failure(detail::damagedFileError(path));
    return Result<int>::failure(
        QStringLiteral("不支持文件“%1”的格式，请使用 .xlsx、.xls 或 .ods 文件。").arg(name));
}

Result<QList<QStringList>> readFirstSheetValues(const QString &path, const RowProgress &progress)
{
    QList<QStringList> rows;
    auto read = readFirstSheetRows(
        path,
        [&](int row, const QStringList &cells) {
            while (rows.size() < row)
                rows.append(QStringList());
            rows.append(cells);
            return true;
        },
        progress);
    if (!read)
        return Result<QList<QStringList>>::failure(read.error());
    return rows;
}

} // namespace sheets
