#pragma once

// Helpers shared by the sheets tests: small zip packages built by hand, file
// helpers and the test classes' entry points.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>

namespace sheettest {

inline uint32_t crc32(const QByteArray& data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ uint8_t(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// One entry of a hand-made zip archive: `data` stored as it is, or, when
// `zeros` is set, that many zero bytes deflated (a few bytes a kilobyte).
// `statedSize`, when set, is the unpacked size the archive's directories claim
// instead of the true one.
struct ZipEntry {
    QString name;
    QByteArray data;
    qint64 zeros = -1;
    qint64 statedSize = -1;
};

// `n` zero bytes as a raw deflate stream: one literal zero, then matches of
// 258 bytes at distance 1 in fixed Huffman codes (13 bits each).
inline QByteArray deflatedZeros(qint64 n) {
    QByteArray out;
    uint32_t bits = 0;
    int count = 0;
    // Huffman codes go in from their first bit; everything else from the lowest.
    auto put = [&](uint32_t value, int width, bool code) {
        for (int i = 0; i < width; ++i) {
            const uint32_t bit = code ? (value >> (width - 1 - i)) & 1 : (value >> i) & 1;
            bits |= bit << count;
            if (++count == 8) {
                out.append(char(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    put(1, 1, false); // the last block
    put(1, 2, false); // fixed codes
    qint64 left = n;
    if (left > 0) {
        put(0x30, 8, true); // the literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        put(0xC5, 8, true); // length 258
        put(0, 5, true); // distance 1
    }
    for (; left > 0; --left)
        put(0x30, 8, true);
    put(0, 7, true); // end of block
    if (count > 0)
        out.append(char(bits));
    return out;
}

// A zip archive of the given entries: enough to build xlsx packages shaped the
// way other programs write them, and archives of any unpacked size.
inline QByteArray makeZip(const QList<ZipEntry>& entries) {
    QByteArray out, central;
    auto u16 = [](QByteArray& b, uint16_t v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    auto u32 = [](QByteArray& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    for (const ZipEntry& e : entries) {
        const QByteArray n = e.name.toUtf8();
        const bool deflated = e.zeros >= 0;
        const QByteArray data = deflated ? deflatedZeros(e.zeros) : e.data;
        // The checksum of the zeros is never looked at: such archives are refused unread.
        const uint32_t crc = deflated ? 0 : crc32(data);
        const qint64 size = e.statedSize >= 0 ? e.statedSize : deflated ? e.zeros : data.size();
        const uint32_t offset = uint32_t(out.size());
        auto header = [&](QByteArray& b, bool isCentral) {
            u32(b, isCentral ? 0x02014b50 : 0x04034b50);
            if (isCentral)
                u16(b, 20);
            u16(b, 20);
            u16(b, 0x0800); // UTF-8 names
            u16(b, deflated ? 8 : 0);
            u16(b, 0);
            u16(b, 0x21);
            u32(b, crc);
            u32(b, uint32_t(data.size()));
            u32(b, uint32_t(std::min<qint64>(size, 0xFFFFFFFF)));
            u16(b, uint16_t(n.size()));
            u16(b, 0);
            if (isCentral) {
                u16(b, 0);
                u16(b, 0);
                u16(b, 0);
                u32(b, 0);
                u32(b, offset);
            }
            b += n;
        };
        header(out, false);
        out += data;
        header(central, true);
    }
    const uint32_t centralOffset = uint32_t(out.size());
    out += central;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, uint16_t(entries.size()));
    u16(out, uint16_t(entries.size()));
    u32(out, uint32_t(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An xlsx package shaped the way Excel writes one, with the page set-up forms
// libxlsxwriter never produces (quoted sheet names in defined names, print titles
// with columns, a whole-column print area, alignment with wrapText, rich text).
QByteArray excelStylePackage();

// A one-sheet xlsx package: `sharedStrings` is the content of <sst> (the <si>
// items), `sheetData` that of the sheet's <sheetData> (its <row> elements).
// `extra` entries are added to the package's own.
QByteArray valuePackage(const QByteArray& sharedStrings, const QByteArray& sheetData,
                        const QList<ZipEntry>& extra = {});

// Entry points of the test classes, run one after another by main().
int runCellRefTests(int argc, char** argv);
int runWorkbookTests(int argc, char** argv);
int runXlsxTests(int argc, char** argv);
int runRendererTests(int argc, char** argv);
int runValueReaderTests(int argc, char** argv);
int runXlsxPartsTests(int argc, char** argv);

} // namespace sheettest
