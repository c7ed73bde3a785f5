#pragma once

// Helpers shared by the sheets tests: small zip packages built by hand, file
// helpers and the test classes' entry points.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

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

// A zip archive with the given entries stored uncompressed: enough to build
// xlsx packages shaped the way other programs write them.
inline QByteArray makeZip(const QList<QPair<QString, QByteArray>>& entries) {
    QByteArray out, central;
    auto u16 = [](QByteArray& b, uint16_t v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    auto u32 = [](QByteArray& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    for (const auto& [name, data] : entries) {
        const QByteArray n = name.toUtf8();
        const uint32_t crc = crc32(data);
        const uint32_t offset = uint32_t(out.size());
        u32(out, 0x04034b50);
        u16(out, 20);
        u16(out, 0x0800); // UTF-8 names
        u16(out, 0); // stored
        u16(out, 0);
        u16(out, 0x21);
        u32(out, crc);
        u32(out, uint32_t(data.size()));
        u32(out, uint32_t(data.size()));
        u16(out, uint16_t(n.size()));
        u16(out, 0);
        out += n;
        out += data;

        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0x0800);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, uint32_t(data.size()));
        u32(central, uint32_t(data.size()));
        u16(central, uint16_t(n.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central += n;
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

// Entry points of the test classes, run one after another by main().
int runCellRefTests(int argc, char** argv);
int runWorkbookTests(int argc, char** argv);
int runXlsxTests(int argc, char** argv);
int runRendererTests(int argc, char** argv);
int runValueReaderTests(int argc, char** argv);
int runXlsxPartsTests(int argc, char** argv);

} // namespace sheettest
