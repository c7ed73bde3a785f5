#pragma once
// A filled-in import sheet of any size, written as .xlsx: the kill test and
// the import benchmark read it. Every value is text, as a user fills in the
// template; codes run over all delivered lookup rows.

#include "data/NewDatabase.h"
#include "data/ValueHelpers.h"
#include "sheets/Workbook.h"
#include "sheets/XlsxWriter.h"

#include <QString>
#include <QStringList>

namespace transfer_fixtures {

inline QString codeItem(const QString& table, qsizetype i) {
    const QStringList& names = data::deliveredLookupNames(table);
    const qsizetype k = 1 + i % (names.size() - 1);
    return data::PositionCode(k, 2) + QLatin1Char(' ') + names.at(k);
}

// Sheet row r (from 1) of the large sheet, columns A..X.
inline QStringList largeSheetRow(qsizetype r) {
    const QString n = QString::number(r);
    const QString text =
        QStringLiteral("第%1位专家的工作简历：长期从事工程建设项目的设计、施工与管理工作，参加过多项大型项目的评审。")
            .arg(n);
    return {QStringLiteral("专家%1").arg(n),
            r % 3 ? QStringLiteral("男") : QStringLiteral("女"),
            QStringLiteral("19%1-0%2-1%3").arg(50 + r % 40).arg(1 + r % 9).arg(r % 10),
            codeItem(QStringLiteral("resource_province"), r),
            codeItem(QStringLiteral("resource_degree"), r),
            QStringLiteral("某某大学"),
            QStringLiteral("19%1年").arg(70 + r % 30),
            QStringLiteral("土木工程"),
            QStringLiteral("第%1工程设计研究院").arg(r % 97),
            QStringLiteral("总工程师"),
            codeItem(QStringLiteral("resource_zhicheng"), r),
            QStringLiteral("结构设计"),
            data::PositionCode(1 + r % 3, 2) + QStringLiteral(" 技术专家"),
            codeItem(QStringLiteral("resource_type"), r),
            codeItem(QStringLiteral("resource_industry"), r),
            QStringLiteral("010-6%1").arg(r, 7, 10, QLatin1Char('0')),
            QStringLiteral("010-7%1").arg(r, 7, 10, QLatin1Char('0')),
            QStringLiteral("139%1").arg(r, 8, 10, QLatin1Char('0')),
            QStringLiteral("expert%1@example.com").arg(n),
            QStringLiteral("北京市海淀区学院路%1号").arg(n),
            QStringLiteral("100083"),
            text,
            QStringLiteral("某市第%1号大型综合体项目").arg(n),
            QStringLiteral("《工程结构设计方法》第%1版").arg(n)};
}

// Writes a sheet with the headings and `rows` data rows; false on failure.
inline bool writeLargeSheet(const QString& path, qsizetype rows, const QStringList& headings) {
    sheets::Workbook wb;
    sheets::Sheet& s = wb.addSheet(QStringLiteral("专家数据导入表"));
    for (int c = 0; c < headings.size(); ++c)
        s.setValue(0, c, headings.at(c));
    for (qsizetype r = 1; r <= rows; ++r) {
        const QStringList cells = largeSheetRow(r);
        for (int c = 0; c < cells.size(); ++c)
            s.setValue(int(r), c, cells.at(c));
    }
    return sheets::saveXlsx(wb, path).ok();
}

} // namespace transfer_fixtures
