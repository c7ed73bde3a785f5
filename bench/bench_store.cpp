// Start-up cost: writing a large register and reading every cache, as the
// main window does after the login. Besides the timing lines, one
// `name: value unit` line per figure for the 100,000-expert register.
#include "Timings.h"
#include "data/DataStore.h"
#include "data/Schema.h"
#include "draws/rules/DrawCandidates.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

void figure(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

// The expert register's SELECT straight on the file engine, every column's
// text read into nothing but a running length sum: the floor any loader
// of that table can reach.
class BareScan {
public:
    BareScan(const QString& path, const QString& key) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        const QByteArray k = key.toUtf8();
        sqlite3_key(m_db, k.constData(), int(k.size()));
        // The key is derived here, outside the timing.
        sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    ~BareScan() { sqlite3_close(m_db); }
    void run() {
        const QByteArray sql = data::tables::expertMsg.selectSql(data::Dialect::File).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr);
        const int width = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < width; ++c) {
                sqlite3_column_text(st, c);
                m_total += sqlite3_column_bytes(st, c);
            }
        sqlite3_finalize(st);
    }
    bool readSomething() const { return m_total > 0; }

private:
    sqlite3* m_db = nullptr;
    long long m_total = 0;
};

// The tables the main window loads after the login.
void startupLoad(data::DataStore& s) { s.LoadAfterLogin(); }

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // QUORVA_BENCH_KEEP names a folder where the 100,000-expert sample is kept
    // and reused by later runs (writing it takes minutes).
    const QString keep = qEnvironmentVariable("QUORVA_BENCH_KEEP");
    for (qsizetype experts : {10000, 100000}) {
        const bool kept = experts == 100000 && !keep.isEmpty();
        const data::AppPaths paths(kept ? keep : dir.path());
        QElapsedTimer t;
        t.start();
        if (!kept || !QFile::exists(paths.database())) {
            QFile::remove(paths.database());
            sample::Options o;
            o.experts = experts;
            o.projects = experts / 100;
            sample::writeSample(paths.database(), o);
        }
        const qint64 write = t.elapsed();
        data::DataStore store(paths);
        t.restart();
        store.LoadAll();
        const qint64 all = t.elapsed();
        t.restart();
        store.catchUp({data::tables::expertMsg.name});
        const qint64 experts1 = t.elapsed();
        t.restart();
        store.catchUp({data::tables::loginPwd.name});
        const qint64 small = t.elapsed();
        std::printf(
            "experts=%lld  write sample %lld ms  LoadAll %lld ms  LoadExpertMsg %lld ms  LoadLoginPwd %lld ms\n",
            (long long)experts, write, all, experts1, small);
        if (experts != 100000)
            continue;

        // The loader and the bare scan in turns, five rounds, the fastest of
        // each: both meet the same machine load, and the snapshot a reload
        // replaces is freed while the scan runs, as between two reloads in use.
        BareScan scan(paths.database(), data::databaseKey());
        std::vector<double> loads, scans;
        for (int round = 0; round < 5; ++round) {
            loads.push_back(bench::timings(1, [&] { store.catchUp({data::tables::expertMsg.name}); }).front());
            scans.push_back(bench::timings(1, [&] { scan.run(); }).front());
        }
        if (!scan.readSomething())
            std::printf("  (the expert register read empty)\n");
        const double load = *std::min_element(loads.begin(), loads.end());
        const double bare = *std::min_element(scans.begin(), scans.end());
        figure("expert_load_ms", load, "ms");
        figure("bare_scan_ms", bare, "ms");
        figure("expert_load_vs_bare_scan", load / bare, "x");

        data::DataStore fresh(paths);
        figure("startup_load_ms", bench::timings(1, [&] { startupLoad(fresh); }).front(), "ms");

        rules::draws::DrawConditions c;
        c.province = QStringLiteral("07");
        c.industry = QStringLiteral("0003");
        c.nature = QStringLiteral("正式");
        c.minStars = 1;
        std::size_t found = 0;
        figure("candidates_ms",
               bench::timings(51, [&] { found = rules::draws::buildCandidates(store, c).size(); }).front(), "ms");
        std::printf("  (%zu candidates)\n", found);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    figure("peak_rss_mb", double(usage.ru_maxrss) / 1024.0, "MB");
    return 0;
}
