#include "sheets/XlsxPackage.h"

#include "sheets/XmlAttributes.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <vector>

namespace sheets::detail {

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

QString partDirectory(const QString& partName) {
    const qsizetype slash = partName.lastIndexOf(u'/');
    return slash < 0 ? QString() : partName.left(slash + 1);
}

Relationships readRelationships(const QByteArray& data, const QString& baseDir) {
    Relationships rels;
    QXmlStreamReader xml(data);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
            && attr(xml, u"TargetMode") != u"External")
            rels.insert(attr(xml, u"Id").toString(),
                        {attr(xml, u"Type").toString(), resolveTarget(baseDir, attr(xml, u"Target").toString())});
    }
    return rels;
}

QString relationshipTarget(const Relationships& rels, QStringView typeSuffix) {
    for (const Relationship& r : rels)
        if (r.type.endsWith(typeSuffix))
            return r.target;
    return {};
}

// orcus's zip reader over the bytes in memory; the archive refers to the stream.
struct XlsxPackage::Zip {
    explicit Zip(const QByteArray& bytes)
        : stream(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), archive(&stream) {}

    orcus::zip_archive_stream_blob stream;
    orcus::zip_archive archive;
};

XlsxPackage::XlsxPackage(const QByteArray& bytes) : m_zip(std::make_unique<Zip>(bytes)) {
    m_zip->archive.load(); // throws on a damaged archive
    for (size_t i = 0; i < m_zip->archive.get_file_entry_count(); ++i) {
        const std::string_view name = m_zip->archive.get_file_entry_name(i);
        m_names.insert(QString::fromUtf8(name.data(), qsizetype(name.size())).toLower(), std::string(name));
    }
}

XlsxPackage::~XlsxPackage() = default;

QByteArray XlsxPackage::part(const QString& name) const {
    const auto it = m_names.constFind(name.toLower());
    if (it == m_names.constEnd())
        return {};
    std::vector<unsigned char> buf;
    try {
        if (!m_zip->archive.read_file_entry(*it, buf))
            return {};
    } catch (...) {
        return {};
    }
    // orcus ends the entry with a NUL terminator that is not part of it.
    if (!buf.empty() && buf.back() == 0)
        buf.pop_back();
    return QByteArray(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
}

Relationships XlsxPackage::relationshipsOf(const QString& partName) const {
    const QString dir = partDirectory(partName);
    return readRelationships(part(dir + QStringLiteral("_rels/") + partName.mid(dir.size()) + QStringLiteral(".rels")),
                             dir);
}

QString XlsxPackage::workbookPart() const {
    const QString target = relationshipTarget(relationshipsOf(QString()), u"/officeDocument");
    return target.isEmpty() ? QStringLiteral("xl/workbook.xml") : target;
}

} // namespace sheets::detail
