/*
 * Reads an .xlsx zip package. XlsxPackage loads the archive with orcus, indexes its entry names in
 * lower case so that part lookups ignore case, and returns parts as bytes. Relationship files are
 * resolved into package paths: workbookPart() follows the root officeDocument relationship, and
 * firstSheetPart() follows the relationship id of the workbook's first sheet. The free helpers
 * scan raw bytes: emptyStringItems() flags shared-string items that have no text, inlineStrings()
 * collects the cells stored as inline strings, and unpackedSize() adds up the sizes stated in the
 * central directory without unpacking anything.
 */
#include "sheets/XlsxPackage.h"

#include "sheets/CellRef.h"
#include "sheets/XlsxXmlParts.h"
#include "sheets/XmlAttributes.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace sheets::detail {

// Returns one flag per <si> item, in document order, set when the item has no text outside
// phonetic runs. Example: <si><t></t></si> gives true, and <si><t>a</t></si> gives false. Any
// character counts as text, including a space and an entity such as &amp;.
std::vector<bool> emptyStringItems(const QByteArray& xml) {
    const char* p = xml.constData();
    const char* const end = p + xml.size();
    auto startsWith = [&](const char* at, std::string_view s) {
        return size_t(end - at) >= s.size() && std::string_view(at, s.size()) == s;
    };
    auto skipPast = [&](const char* from, std::string_view s) {
        const char* found = std::search(from, end, s.begin(), s.end());
        return found == end ? end : found + s.size();
    };
    std::vector<bool> empty;
    bool hasText = false;
    int phonetic = 0; // inside <rPh>: a reading aid, not part of the text
    // Each pass jumps to the next '<'; text between tags is inspected only after an opening <t>.
    while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        // A comment is skipped as a whole, so markup inside it is never read as tags.
        if (startsWith(p, "<!--")) {
            p = skipPast(p, "-->");
            continue;
        }
        if (startsWith(p, "<?") || startsWith(p, "<!")) {
            p = skipPast(p, ">");
            continue;
        }
        const bool closing = p[1] == '/';
        const char* name = p + 1 + (closing ? 1 : 0);
        const char* nameEnd = name;
        while (nameEnd < end && !std::strchr(" \t\r\n/>", *nameEnd))
            ++nameEnd;
        std::string_view local(name, size_t(nameEnd - name));
        if (const size_t colon = local.rfind(':'); colon != std::string_view::npos)
            local.remove_prefix(colon + 1); // a namespace prefix
        // The tag ends at the first '>' outside a quoted attribute value.
        const char* tagEnd = nameEnd;
        // A quote character opens a quoted value and the same character closes it, so a '>' inside
        // an attribute value does not end the tag.
        for (char quote = 0; tagEnd < end && (quote || *tagEnd != '>'); ++tagEnd)
            if (*tagEnd == '"' || *tagEnd == '\'')
                quote = quote == *tagEnd ? 0 : quote ? quote : *tagEnd;
        // An unterminated tag ends the scan; items that were not closed get no flag.
        if (tagEnd == end)
            break;
        const bool selfClosing = !closing && tagEnd[-1] == '/';
        p = tagEnd + 1;
        // An opening <si> clears the state; a closing or self-closing one records the flag, so
        // <si/> counts as empty.
        if (local == "si") {
            if (!closing)
                hasText = false;
            if (closing || selfClosing)
                empty.push_back(!hasText);
        } else if (local == "rPh") {
            // Phonetic runs can nest, hence a depth counter; a self-closing <rPh/> leaves the
            // depth unchanged.
            phonetic += closing ? -1 : selfClosing ? 0 : 1;
        } else if (local == "t" && !closing && !selfClosing && phonetic == 0 && !hasText) {
            // Text up to the closing tag: characters, or a section of them.
            for (const char* c = p; c < end && !hasText;) {
                if (*c != '<') {
                    hasText = true;
                } else if (startsWith(c, "<![CDATA[")) {
                    // An empty CDATA section adds no text; any other CDATA section does.
                    hasText = !startsWith(c, "<![CDATA[]]>");
                    c = skipPast(c, "]]>");
                } else if (startsWith(c, "<!--")) {
                    c = skipPast(c, "-->");
                } else {
                    break; // the closing tag
                }
            }
        }
    }
    return empty;
}

std::vector<InlineString> inlineStrings(const QByteArray& sheetXml) {
    std::vector<InlineString> out;
    if (!sheetXml.contains("inlineStr"))
        return out; // most sheets: no XML reading at all
    QXmlStreamReader xml(sheetXml);
    int row = -1, col = -1;
    bool inCell = false, inText = false;
    int phonetic = 0;
    QString text;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"row") {
                // A row or cell without its reference follows the one before.
                const int r = xml.attributes().value(QStringLiteral("r")).toInt();
                // Row numbers in the file are 1-based. Example: r="5" gives row 4, while a missing
                // or zero r takes the previous row plus one.
                row = r > 0 ? r - 1 : row + 1;
                col = -1;
            } else if (name == u"c") {
                const std::optional<CellAddress> at = parseCellRef(xml.attributes().value(QStringLiteral("r")));
                row = at ? at->row : row;
                col = at ? at->col : col + 1;
                // Positions are tracked for every cell so that later cells without a reference
                // land in the right column; only inline-string cells are collected.
                inCell = xml.attributes().value(QStringLiteral("t")) == u"inlineStr";
                text.clear();
            } else if (inCell && name == u"is") {
                inText = true;
            } else if (inText && name == u"rPh") {
                ++phonetic;
            } else if (inText && phonetic == 0 && name == u"t") {
                // Reads to the end of <t> and joins the text of its children; the text of several
                // runs is concatenated.
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"c" && inCell) {
                // A cell whose row or column was never resolved is dropped.
                if (row >= 0 && col >= 0)
                    out.push_back({row, col, text});
                inCell = inText = false;
            } else if (name == u"is") {
                inText = false;
            } else if (name == u"rPh" && phonetic > 0) {
                --phonetic;
            }
        }
    }
    return out;
}

qint64 unpackedSize(const QByteArray& zipBytes) {
    const auto* data = reinterpret_cast<const uchar*>(zipBytes.constData());
    const qsizetype size = zipBytes.size();
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(data + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(data + at); };

    // The end record (22 bytes and a comment of up to 64 KB) closes the archive.
    constexpr qsizetype kEndRecord = 22;
    if (size < kEndRecord)
        return -1;
    qsizetype end = -1;
    // The comment can be up to 0xFFFF bytes long, so the end signature is searched backward from
    // size - 22 over that window only; each 4-byte read stays within the data.
    for (qsizetype at = size - kEndRecord; at >= 0 && at >= size - kEndRecord - 0xFFFF; --at)
        if (u32(at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        return -1;
    // Offset 10 of the end record holds the total number of entries, and offset 16 holds the
    // central directory's offset.
    const quint16 entries = u16(end + 10);
    qsizetype at = u32(end + 16); // the central directory's offset
    qint64 total = 0;
    for (quint16 i = 0; i < entries; ++i) {
        constexpr qsizetype kEntryHeader = 46;
        // Each entry is checked for room and signature; one bad entry makes the whole size unknown
        // (-1).
        if (at < 0 || at > size - kEntryHeader || u32(at) != 0x02014b50)
            return -1;
        // A Zip64 entry states 0xFFFFFFFF here: counted as that much, it is refused.
        total += u32(at + 24);
        // The next entry starts after the 46-byte header plus the name, extra and comment lengths
        // stored at offsets 28, 30 and 32. Example: a 19-byte name with no extra or comment moves
        // the position forward by 65.
        at += kEntryHeader + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return total;
}

QString resolveTarget(const QString& baseDir, const QString& target) {
    // A leading slash is relative to the package root. Example: base "xl/drawings/" with
    // "../media/a.png" gives "xl/media/a.png"; a ".." at the root is dropped, so paths never climb
    // above the root.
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
    // Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a name without a slash gives an
    // empty string.
    return slash < 0 ? QString() : partName.left(slash + 1);
}

Relationships readRelationships(const QByteArray& data, const QString& baseDir) {
    Relationships rels;
    QXmlStreamReader xml(data);
    while (!xml.atEnd() && !xml.hasError()) {
        // External targets such as web links are not package parts and are skipped. Reading stops
        // at the first XML error and keeps what was read.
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
    // The stream is declared before the archive, so it is built first and exists when the archive
    // takes its address.
    explicit Zip(const QByteArray& bytes)
        : stream(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), archive(&stream) {}

    orcus::zip_archive_stream_blob stream;
    orcus::zip_archive archive;
};

XlsxPackage::XlsxPackage(const QByteArray& bytes) : m_zip(std::make_unique<Zip>(bytes)) {
    // An exception leaves the constructor, so no package object exists for a damaged archive.
    m_zip->archive.load(); // throws on a damaged archive
    for (size_t i = 0; i < m_zip->archive.get_file_entry_count(); ++i) {
        const std::string_view name = m_zip->archive.get_file_entry_name(i);
        m_names.insert(QString::fromUtf8(name.data(), qsizetype(name.size())).toLower(), std::string(name));
    }
}

XlsxPackage::~XlsxPackage() = default;

QByteArray XlsxPackage::part(const QString& name) const {
    // A missing entry, a failed read and an exception all give an empty array, just like an entry
    // that really is empty.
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
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and an empty name gives the
    // root "_rels/.rels". A missing file gives no relationships.
    return readRelationships(part(dir + QStringLiteral("_rels/") + partName.mid(dir.size()) + QStringLiteral(".rels")),
                             dir);
}

QString XlsxPackage::workbookPart() const {
    const QString target = relationshipTarget(relationshipsOf(QString()), u"/officeDocument");
    // Without a root relationship to the workbook, its usual path is assumed.
    return target.isEmpty() ? QStringLiteral("xl/workbook.xml") : target;
}

QString XlsxPackage::firstSheetPart() const {
    const QString workbook = workbookPart();
    const WorkbookXml sheets = readWorkbookXml(part(workbook));
    if (sheets.sheets.isEmpty())
        return {};
    // When the first sheet's relationship id is unknown, the default Relationship's empty target
    // is returned.
    return relationshipsOf(workbook).value(sheets.sheets.first().relId).target;
}

std::vector<bool> XlsxPackage::emptySharedStrings() const {
    const QString target = relationshipTarget(relationshipsOf(workbookPart()), u"/sharedStrings");
    // A workbook without a shared-strings part gives an empty vector.
    return target.isEmpty() ? std::vector<bool>() : emptyStringItems(part(target));
}

} // namespace sheets::detail
