// Every statistic of two years at scale. The tables are filled in memory
// with 100,000 experts, 20,000 projects, their 100,000 graded links and
// 100,000 draw records, and each figure is printed as "name: value unit"
// beside a baseline measured in the same run:
//   statistics_all_ms  compute() over the whole two years: months, experts,
//                      fairness (with its exact tails), shares, operators;
//   read_records_ms    one pass over every cell of the draw records, each
//                      character looked at once (what reading the pools
//                      costs at the least);
//   *_cpu_ms           the same in processor time, which other programs
//                      running on the machine do not lengthen;
//   draw_record_load_ms the draw records read from a file as a load reads
//                      them, their pools also kept as the values of their
//                      Ids, which the statistics read;
//   draw_record_load_without_values_ms the same read keeping only the texts:
//                      the baseline of what the values add to a load;
//   pool_values_mb     the memory those values take.
//
// The records are what a busy office leaves: per project about five draws,
// of which 60 % random draws of 3 to 9 seats and 2 alternates, 10 % rolls,
// 20 % picks by hand and 10 % fills and removals; one draw in ten discarded;
// the draws after the first of a project refer to the earlier ones. A pool is
// what the drawing conditions leave of the register: a run, in register
// order, of the experts of one specialty (100,000 experts in 60 specialties),
// its size log-uniform between 20 and 1,000 (median 141, mean about 250).
#include "draws/rules/DrawRules.h"
#include "Timings.h"
#include "data/DataStore.h"
#include "data/Integrity.h"
#include "data/ValueHelpers.h"
#include "draws/rules/DrawRecord.h"
#include "stats/rules/Statistics.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

namespace draws = rules::draws;
namespace stats = rules::stats;

constexpr int kExperts = 100000;
constexpr int kProjects = 20000;
constexpr int kRecords = 100000;
constexpr int kSpecialties = 60;
constexpr int kProvinces = 30;
constexpr int kTypes = 8;
constexpr int kAccounts = 12;

// The median wall time and the median processor time of `runs` runs of
// `work`, in milliseconds.
struct Timing {
    double wall;
    double cpu;
};
template <class F>
Timing median(int runs, F&& work) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t start = std::clock();
        work();
        cpu.push_back(double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void line(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

// A table whose rows hold `fill` in every field but those `set` gives.
class Rows {
public:
    explicit Rows(const data::TableDef& def) : m_def(def) {}
    void add(const std::vector<std::pair<const char*, QString>>& set) {
        const size_t at = m_cells.size();
        m_cells.resize(at + m_def.fields.size(), m_blank);
        for (const auto& [field, value] : set)
            m_cells[at + size_t(m_def.fieldIndex(QString::fromLatin1(field)))] = value;
    }
    data::CachedTable table() { return data::CachedTable(m_def, std::move(m_cells)); }

private:
    const data::TableDef& m_def;
    const QString m_blank = QStringLiteral(" ");
    std::vector<QString> m_cells;
};

data::CachedTable lookup(const data::TableDef& def, const QString& prefix, int rows, int width) {
    Rows t(def);
    t.add({{"Id", data::PositionCode(0, width)}, {"Name", QStringLiteral("全部")}});
    for (int i = 1; i < rows; ++i)
        t.add({{"Id", data::PositionCode(i, width)}, {"Name", prefix + QString::number(i)}});
    return t.table();
}

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

struct Filled {
    qint64 poolEntries = 0;
};

Filled fill(stats::Sources& tables) {
    std::mt19937_64 random(20260601);
    auto below = [&](qint64 n) { return qint64(random() % quint64(n)); };
    const QDate first(2025, 1, 1);

    tables.grades = lookup(data::tables::resourceAssess, QStringLiteral("等级"), 6, 2);
    tables.specialties = lookup(data::tables::resourceIndustry, QStringLiteral("专业"), kSpecialties + 1, 4);
    tables.provinces = lookup(data::tables::resourceProvince, QStringLiteral("省份"), kProvinces + 1, 2);
    {
        Rows t(data::tables::expertType);
        for (int i = 1; i <= kTypes; ++i)
            t.add({{"Id", data::PositionCode(i, 4)}, {"Name", QStringLiteral("类别%1").arg(i)}});
        tables.categories = t.table();
    }
    {
        Rows t(data::tables::loginPwd);
        for (int i = 1; i <= kAccounts; ++i)
            t.add({{"Id", data::PositionCode(i, 4)}, {"User_name", QStringLiteral("user%1").arg(i)}});
        tables.accounts = t.table();
    }

    // The register, and each specialty's experts in register order.
    std::vector<QString> ids(kExperts + 1);
    std::vector<std::vector<int>> bySpecialty(kSpecialties);
    {
        Rows t(data::tables::expertMsg);
        const QString regular = QStringLiteral("正式"), temporary = QStringLiteral("临时");
        for (int e = 1; e <= kExperts; ++e) {
            ids[size_t(e)] = data::PositionCode(e, 6);
            const int specialty = int(below(kSpecialties));
            bySpecialty[size_t(specialty)].push_back(e);
            t.add({{"Id", ids[size_t(e)]},
                   {"Name", QStringLiteral("专家%1").arg(e)},
                   {"Status", QStringLiteral("启用")},
                   {"Is_temp", e % 50 == 0 ? temporary : regular},
                   {"type_Id", QString::number(1 + below(kTypes))},
                   {"resource_industry_Id", data::PositionCode(1 + specialty, 4)},
                   {"province_id", data::PositionCode(1 + below(kProvinces), 2)}});
        }
        tables.experts = t.table();
    }

    // Projects over the two years; a third archived with five graded experts.
    {
        Rows projects(data::tables::projectMsg);
        Rows links(data::tables::linkProAppraise);
        for (int p = 1; p <= kProjects; ++p) {
            const QDate created = first.addDays(below(730));
            const bool archived = p % 3 == 0;
            projects.add({{"Id", data::PositionCode(p, 4)},
                          {"Project_name", QStringLiteral("项目%1").arg(p)},
                          {"create_time", dayText(created)},
                          {"finish_time", p % 2 ? dayText(created.addDays(below(40))) : QStringLiteral(" ")},
                          {"creator", data::PositionCode(1 + below(kAccounts), 4)},
                          {"Status", archived ? QStringLiteral("已归档") : QStringLiteral("进行中")}});
            for (int k = 0; k < 5; ++k)
                links.add({{"pro_Id", data::PositionCode(p, 4)},
                           {"User_Id", ids[size_t(1 + below(kExperts))]},
                           {"Sel_F_S", QStringLiteral("正选")},
                           {"appraise_Id", archived ? data::PositionCode(1 + below(5), 2) : QStringLiteral(" ")}});
        }
        tables.projects = projects.table();
        tables.gradings = links.table();
    }

    // The records, five to a project on average, in time order.
    Filled filled;
    std::vector<QString> cells;
    cells.reserve(size_t(kRecords) * data::tables::drawRecord.fields.size());
    std::vector<QStringList> earlier(kProjects + 1);
    const QString reason = QStringLiteral("专家谢绝参加");
    const QString hash(64, QLatin1Char('a'));
    for (int r = 1; r <= kRecords; ++r) {
        draws::DrawRecord rec;
        rec.id = data::PositionCode(r, 6);
        const int project = int(1 + below(kProjects));
        rec.projectId = data::PositionCode(project, 4);
        rec.time = dayText(first.addDays(qint64(r) * 730 / kRecords)) + QStringLiteral(" 10:00:00");
        rec.operatorId = data::PositionCode(1 + below(kAccounts), 4);
        const qint64 kind = below(10);
        rec.outcome = below(10) == 0 && kind < 7 ? draws::kDiscarded : draws::kConfirmed;
        rec.kind = kind < 6             ? draws::DrawKind::Random
                   : kind < 7           ? draws::DrawKind::Roll
                   : kind < 9           ? draws::DrawKind::Manual
                   : kind < 10 && r % 2 ? draws::DrawKind::Fill
                                        : draws::DrawKind::Removal;
        rec.prevHash = hash;
        rec.hash = hash;
        if (rec.kind == draws::DrawKind::Fill || rec.kind == draws::DrawKind::Removal) {
            rec.chosen = {ids[size_t(1 + below(kExperts))]};
            rec.note = rec.kind == draws::DrawKind::Removal ? reason : QString();
        } else {
            const std::vector<int>& group = bySpecialty[size_t(below(kSpecialties))];
            const auto size = qint64(std::min<double>(
                double(group.size()),
                std::exp(std::log(20.0) + std::log(50.0) * double(random()) / double(std::mt19937_64::max()))));
            const qint64 start = below(qint64(group.size()) - size + 1);
            QString pool;
            pool.reserve(size * 7);
            for (qint64 i = 0; i < size; ++i) {
                if (i)
                    pool += QLatin1Char(',');
                pool += ids[size_t(group[size_t(start + i)])];
            }
            filled.poolEntries += size;
            rec.pool = QStringList{pool}; // already joined: stored as it is
            QStringList picked;
            const qint64 wanted = rec.kind == draws::DrawKind::Random ? 3 + below(7) : 1;
            const qint64 total = std::min<qint64>(size, wanted + (rec.kind == draws::DrawKind::Random ? 2 : 0));
            std::vector<qint64> positions;
            while (qint64(positions.size()) < total) {
                const qint64 at = below(size);
                if (std::find(positions.begin(), positions.end(), at) == positions.end())
                    positions.push_back(at);
            }
            for (qint64 at : positions)
                picked << ids[size_t(group[size_t(start + at)])];
            rec.wanted = wanted;
            rec.alternates = rec.kind == draws::DrawKind::Random ? 2 : 0;
            rec.result = picked;
            if (rec.kind == draws::DrawKind::Roll)
                rec.stopped = picked.first();
            if (rec.outcome == draws::kConfirmed)
                rec.chosen = rec.kind == draws::DrawKind::Manual ? picked : rec.seats();
            rec.earlier = earlier[size_t(project)];
            earlier[size_t(project)] << rec.id;
        }
        const QStringList values = rec.values();
        cells.insert(cells.end(), values.begin(), values.end());
    }
    tables.records = data::CachedTable(data::tables::drawRecord, std::move(cells));
    return filled;
}

// Every table `made` holds written to a new file and read back by a store,
// as the program holds them (the accounts stay the sample's, so the file can
// be opened in the program); the draw records read five more times in
// turns with their pools' values and without them: the fastest of each.
struct Loads {
    double withValues;
    double withoutValues;
};
Loads writeAndLoad(const stats::Sources& made, const data::AppPaths& paths, data::DataStore& loaded) {
    sample::writeSample(paths.database(), {.experts = 20, .projects = 2});
    {
        data::DataStore writer(paths);
        data::Work work(writer);
        for (const data::CachedTable* t : {&made.grades, &made.specialties, &made.provinces, &made.categories,
                                           &made.experts, &made.projects, &made.gradings, &made.records}) {
            const data::TableDef& def = *t->def();
            work.removeAll(def);
            data::RowInserter rows = work.inserter(def);
            for (qsizetype r = 0; r < t->count(); ++r)
                rows.add(t->row(r));
        }
        work.commit();
    }
    loaded.LoadAll();
    data::TableDef textsOnly = data::tables::drawRecord;
    for (data::FieldDef& f : textsOnly.fields)
        f.idList = false;
    data::Database db(paths.database(), data::databaseKey());
    std::vector<double> with, without;
    for (int round = 0; round < 5; ++round) {
        with.push_back(bench::timings(1, [&] { data::readTable(db, data::tables::drawRecord); }).front());
        without.push_back(bench::timings(1, [&] { data::readTable(db, textsOnly); }).front());
    }
    return {*std::min_element(with.begin(), with.end()), *std::min_element(without.begin(), without.end())};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The tables are made in memory, then written to a file and read back:
    // the statistics run over the caches as the program's loader makes them.
    // QUORVA_STATS_KEEP names a folder to leave the file in (a file of its own:
    // the start-up benchmark keeps its sample through QUORVA_BENCH_KEEP).
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("QUORVA_STATS_KEEP");
    const data::AppPaths paths(keep.isEmpty() ? dir.path() : keep);
    QFile::remove(paths.database());
    data::DataStore store(paths);
    Filled filled;
    Loads loads{};
    {
        stats::Sources made;
        filled = fill(made);
        loads = writeAndLoad(made, paths, store);
    }
    const stats::Range range{QDate(2025, 1, 1), QDate(2026, 12, 31)};

    // Each run's figures are kept, so no run pays for freeing the last one's.
    std::vector<stats::Statistics> kept;
    kept.reserve(5);
    const Timing all = median(5, [&] { kept.push_back(stats::compute(store, range)); });
    const stats::Statistics& s = kept.back();
    qint64 characters = 0;
    const Timing read = median(5, [&] {
        characters = 0;
        const data::CachedTable& t = store.drawRecord;
        for (qsizetype r = 0; r < t.count(); ++r)
            for (int c = 0; c < t.columnCount(); ++c)
                for (const QChar ch : t.at(r, c))
                    characters += ch == QLatin1Char(',') ? 1 : 0;
    });
    line("statistics_all_ms", all.wall, "ms");
    line("read_records_ms", read.wall, "ms");
    line("statistics_all_cpu_ms", all.cpu, "ms");
    line("read_records_cpu_ms", read.cpu, "ms");
    line("draw_record_load_ms", loads.withValues, "ms");
    line("draw_record_load_without_values_ms", loads.withoutValues, "ms");
    line("pool_values_mb", double(filled.poolEntries) * 4 / 1e6, "MB");
    qint64 exact = 0;
    for (const stats::FairnessRow& r : s.fairness.experts)
        exact += r.exact ? 1 : 0;
    std::printf("  (%lld records, %lld pool entries, %lld commas; %lld random draws, %zu experts in pools, "
                "%lld exact tails, %zu flagged; %zu months, %zu expert rows, %zu operators)\n",
                (long long)store.drawRecord.count(), (long long)filled.poolEntries, (long long)characters,
                (long long)s.fairness.randomDraws, s.fairness.experts.size(), (long long)exact,
                s.fairness.flagged.size(), s.months.size(), s.experts.size(), s.operators.size());
    return 0;
}
