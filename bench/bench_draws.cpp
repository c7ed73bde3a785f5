// Sealed draws at scale. Each figure is printed as "name: value unit" beside
// a baseline measured in the same run:
//   draw_pool_and_draw_ms   the pool of a 100,000-expert register under the
//                           avoidance rules (client and three bidders, 30
//                           days recent, five seated) and a random draw of 15
//                           seats and 5 alternates, as prepareDraw makes it;
//   candidates_ms           the candidates under the same conditions alone;
//   verify_1000_records_ms  the check of 1,000 sealed records;
//   load_1000_records_ms    reading those records from the file.
#include "Timings.h"
#include "data/DataStore.h"
#include "data/ValueHelpers.h"
#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRules.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

namespace draws = rules::draws;

// The median of `runs` timings of `work`, in milliseconds.
template <class F>
double medianMs(int runs, F work) {
    const std::vector<double> ms = bench::timings(runs, work);
    return ms[ms.size() / 2];
}

void line(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

// A record as a random draw of `seats` and `alternates` from `pool` with
// `seed` leaves it, sealed behind `previous`.
draws::DrawRecord sealedDraw(qint64 number, const QStringList& pool, qint64 seats, qint64 alternates,
                             const draws::Seed& seed, const QString& previous) {
    draws::DrawRecord r;
    r.id = QString::number(number).rightJustified(6, QLatin1Char('0'));
    r.projectId = QString::number(1 + number / 3).rightJustified(4, QLatin1Char('0'));
    r.time = QStringLiteral("2026-06-01 10:00:00");
    r.operatorId = QStringLiteral("0002");
    r.kind = draws::DrawKind::Random;
    r.conditions = QStringLiteral("无");
    r.avoidance = QStringLiteral("无");
    r.wanted = seats;
    r.alternates = alternates;
    r.pool = pool;
    r.poolHash = draws::poolHashOf(pool);
    r.seed = draws::seedHex(seed);
    QStringList problems;
    r.result = draws::replayResult(r, problems);
    r.chosen = r.seats();
    r.outcome = draws::kConfirmed;
    r.prevHash = previous;
    r.hash = r.computeHash();
    return r;
}

void drawFromTheRegister() {
    QTemporaryDir dir;
    const data::AppPaths paths(dir.path());
    sample::Options o;
    o.experts = 100000;
    o.projects = 40;
    sample::writeSample(paths.database(), o);
    data::DataStore store(paths);
    store.LoadAll();

    // A day after the sample's last draws: the latest ones are recent.
    const QDateTime now =
        QDateTime::fromString(store.drawRecord.value(store.drawRecord.count() - 1, QStringLiteral("Time")),
                              QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            .addDays(1);
    const draws::DrawTarget target{
        QString(),
        draws::newDraft(),
        QStringLiteral("市公共资源交易中心"),
        {QStringLiteral("电力设计院"), QStringLiteral("某某工程咨询有限公司"), QStringLiteral("某某科技股份有限公司")}};
    QStringList seated;
    for (int i = 1; i <= 5; ++i)
        seated << data::PositionCode(i * 1000, 6);
    const rules::draws::DrawConditions conditions; // the whole register: the largest pool
    const rules::Actor actor{QStringLiteral("0002"), rules::Role::ProjectManager};
    const draws::DrawRequest request{draws::DrawKind::Random, conditions, 30, 15, 5};

    draws::PendingDraw drawn;
    const double draw =
        medianMs(11, [&] { drawn = draws::prepareDraw(store, actor, target, seated, request, {}, now); });
    std::vector<qsizetype> candidates;
    const double baseline = medianMs(11, [&] { candidates = rules::draws::buildCandidates(store, conditions); });
    line("draw_pool_and_draw_ms", draw, "ms");
    line("candidates_ms", baseline, "ms");
    std::printf("  (%zu candidates; pool %zu after %lld seated, %lld company, %lld recent set aside; %lld drawn)\n",
                candidates.size(), drawn.pool.rows.size(), (long long)drawn.pool.bySeated,
                (long long)drawn.pool.byCompany, (long long)drawn.pool.byRecent, (long long)drawn.record.result.size());
}

void verifyRecords() {
    QTemporaryDir dir;
    const data::AppPaths paths(dir.path());
    {
        sample::Builder b(paths.database());
        b.finish();
    }
    data::DataStore store(paths);
    // Pools of 300 from a register of 5,000, as a draw under conditions has.
    const int records = 1000;
    {
        data::Work work(store);
        data::RowInserter insert = work.inserter(data::tables::drawRecord);
        QString previous = draws::chainStart();
        for (int i = 1; i <= records; ++i) {
            QStringList pool;
            for (int e = 0; e < 300; ++e)
                pool << data::PositionCode(1 + (i * 37 + e * 16) % 5000, 6);
            draws::Seed seed{};
            seed[0] = std::uint8_t(i);
            seed[1] = std::uint8_t(i >> 8);
            const draws::DrawRecord r = sealedDraw(i, pool, 7, 2, seed, previous);
            insert.add(r.values());
            previous = r.hash;
        }
        work.commit();
    }
    const double load = medianMs(11, [&] { store.catchUp({data::tables::drawRecord.name}); });
    std::vector<draws::RecordCheck> checks;
    const double verify = medianMs(11, [&] { checks = draws::checkRecords(store.drawRecord); });
    const auto bad = std::count_if(checks.begin(), checks.end(), [](const draws::RecordCheck& c) { return !c.ok(); });
    line("verify_1000_records_ms", verify, "ms");
    line("load_1000_records_ms", load, "ms");
    std::printf("  (%zu records checked, %lld not consistent)\n", checks.size(), (long long)bad);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    drawFromTheRegister();
    verifyRecords();
    return 0;
}
