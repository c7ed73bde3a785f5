#pragma once

// Internal to the sheets library: the zip package of an xlsx file, its parts
// and the relationships between them. Not for use outside src/sheets.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>

namespace sheets::detail {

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

private:
    struct Zip;
    std::unique_ptr<Zip> m_zip;
    QHash<QString, std::string> m_names; // lower-case name -> entry name
};

} // namespace sheets::detail
