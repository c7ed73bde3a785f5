#pragma once
// Sealed draw records in a test's database, written by the draw rules as the
// draw screen writes them, and the anchor log a test keeps in its own
// temporary folder.

#include "DrawSeeds.h"
#include "draws/rules/DrawRules.h"

#include <QFile>
#include <QTest>

namespace testing {

// Points the anchor log (QUORVA_ANCHOR_LOG) at `path` for the rest of the
// test, so no test writes one beside a database it does not own.
inline void useAnchorLog(const QString& path) { qputenv("QUORVA_ANCHOR_LOG", path.toUtf8()); }

// The lines of the anchor log at `path`; none when there is no log.
inline QStringList anchorLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Makes `draws` random draws of one seat for the saved project `projectId`
// and confirms each: three sealed records a draw (the commitment, the draw
// as shown, the confirmation), seeds from `firstSeed` on.
inline void sealDraws(data::DataStore& store, int draws, const QString& projectId = QStringLiteral("0001"),
                      quint64 firstSeed = 1) {
    namespace rd = rules::draws;
    const rules::Actor actor{QStringLiteral("0001"), rules::Role::Administrator};
    const rules::DrawTarget target{projectId, {}, {}, {}};
    const rd::SeedSource seeds = seedsFrom(firstSeed);
    for (int i = 0; i < draws; ++i) {
        rd::PendingDraw d = rd::makeDraw(store, actor, target, {}, {rd::DrawKind::Random, {}, 0, 1, 0}, seeds);
        QVERIFY2(!d.shownId.isEmpty(), "the draw was not recorded");
        rules::DrawnList picked;
        for (qsizetype row : d.seatRows)
            picked.push_back(rules::DrawnExpert::of(store, d.experts.row(row)));
        QVERIFY(rd::confirmDraw(store, d, picked).ok());
    }
}

} // namespace testing
