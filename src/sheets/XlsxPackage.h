#pragma once

// Internal to the sheets library: the zip package of an xlsx file, its parts
// and the relationships between them. Not for use outside src/sheets.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace sheets::detail {

// The most the parts of a workbook may hold unpacked, all together; larger
// workbooks are refused before anything is unpacked, since reading takes
// about twice that in memory. A register of a million experts filled in on
// the import template's usual twelve columns is about 500 MB of sheet XML and
// shared strings (0.5 KB a row); with every column and long texts it is
// 1.3 KB a row, so such a register fits up to about 400,000 rows.
inline constexpr qint64 kMaxUnpackedBytes = qint64(512) * 1024 * 1024;

// For each item (<si>) of a shared string table part, whether its text is
// empty. A scan of the bytes for the few elements that matter, several times
// faster than a full XML reading of a table of a million strings.
std::vector<bool> emptyStringItems(const QByteArray& sharedStringsXml);

// A cell of a sheet part stored as an inline string (t="inlineStr"), which
// orcus 0.17 reads as empty: its position (0-based) and the text of its
// <is> element without phonetic runs, Excel's _xHHHH_ escapes left in.
struct InlineString {
    int row = 0;
    int col = 0;
    QString text;
};
// Every inline string of a sheet part, in document order; what was read up
// to a fault of the XML.
std::vector<InlineString> inlineStrings(const QByteArray& sheetXml);

// The sum of the unpacked sizes the zip archive's central directory states for
// its entries (what the zip reader unpacks each entry into); -1 when the bytes
// hold no central directory that can be read.
qint64 unpackedSize(const QByteArray& zipBytes);

// One relationship of a .rels part: its type URI and its target part name.
struct Relationship {
    QString type;
    QString target;
};

// Relationship id -> relationship.
using Relationships = QHash<QString, Relationship>;

// "xl/" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml"; targets starting
// with '/' are relative to the package root; "." and ".." segments are collapsed.
QString resolveTarget(const QString& baseDir, const QString& target);

// The folder of a part with its trailing '/' ("xl/workbook.xml" -> "xl/"); empty
// for a part at the package root.
QString partDirectory(const QString& partName);

// The relationships of a .rels part, targets resolved against `baseDir`.
// External targets (links to other files or web addresses) are left out.
Relationships readRelationships(const QByteArray& data, const QString& baseDir);

// The target of the first relationship whose type ends in `typeSuffix`
// (e.g. "/styles"); empty when there is none.
QString relationshipTarget(const Relationships& rels, QStringView typeSuffix);

// The parts of an xlsx package, read with orcus's zip reader. Entry names are
// matched without regard to case, as Excel does.
class XlsxPackage {
public:
    // Reads the archive's directory; throws on a damaged archive. The bytes are
    // not copied and must outlive the package.
    explicit XlsxPackage(const QByteArray& bytes);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    // The bytes of a part, or an empty array when it is missing or unreadable.
    QByteArray part(const QString& name) const;

    // The relationships of a part ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels");
    // an empty name gives those of the package itself ("_rels/.rels").
    Relationships relationshipsOf(const QString& partName) const;

    // The workbook part named by the package relationships, "xl/workbook.xml"
    // when they name none.
    QString workbookPart() const;

    // For each item of the workbook's shared string table, in order, whether
    // its text is empty (<si><t/></si>, phonetic runs aside); empty when there
    // is no table.
    std::vector<bool> emptySharedStrings() const;

    // The part of the workbook's first sheet; empty when the workbook names none.
    QString firstSheetPart() const;

private:
    struct Zip;
    std::unique_ptr<Zip> m_zip;
    QHash<QString, std::string> m_names; // lower-case name -> entry name
};

} // namespace sheets::detail
