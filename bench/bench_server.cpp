// The register on a PostgreSQL server beside the encrypted file: loading the
// 100,000-expert sample from each (best of three, the same rows), and the
// time a save of one program takes to reach another program's cache.
#include "PgCluster.h"
#include "Timings.h"
#include "data/DataStore.h"
#include "data/RegisterCopy.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString problem;
    PgCluster* cluster = PgCluster::instance(&problem);
    if (!cluster) {
        std::printf("server: FAILED (%s)\n", qPrintable(problem));
        return 1;
    }
    QTemporaryDir dir;
    const data::AppPaths paths(dir.path());
    sample::Options o;
    o.experts = 100000;
    o.projects = 0;
    sample::writeSample(paths.database(), o);
    const QString url = cluster->freshDatabase();
    {
        data::Database file(paths.database(), data::databaseKey());
        data::Database server = data::Database::server(url);
        data::copyRegister(file, server);
    }

    data::DataStore onFile(paths);
    data::DataStore onServer(paths, data::databaseKey(), url);
    onFile.catchUp({data::tables::expertMsg.name});
    onServer.catchUp({data::tables::expertMsg.name});
    const double fileMs = bench::timings(3, [&] { onFile.catchUp({data::tables::expertMsg.name}); }).front();
    const double serverMs = bench::timings(3, [&] { onServer.catchUp({data::tables::expertMsg.name}); }).front();
    std::printf("    -> %lld experts from each\n", (long long)onServer.expertMsg.count());
    std::printf("expert_load_file_ms: %.1f ms\n", fileMs);
    std::printf("expert_load_server_ms: %.1f ms\n", serverMs);
    std::printf("expert_load_server_vs_file: %.2f\n", serverMs / fileMs);

    // Another program listens; this one saves a department (a small table)
    // and then an expert (the 100,000-row one): when does the other know,
    // and when does its cache show the new row?
    data::DataStore other(paths, data::databaseKey(), url);
    other.LoadAll();
    other.startListening();
    for (const data::TableDef* table : {&data::tables::orgDepartment, &data::tables::expertMsg}) {
        std::vector<double> notice, visible;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            {
                data::Work w(onServer);
                t.start();
                w.insert(*table, {w.nextId(*table), QStringLiteral("新行%1").arg(run)});
                w.commit();
            }
            QStringList changed;
            while (changed.isEmpty() && t.elapsed() < 5000) {
                QThread::usleep(200);
                changed = other.changesOfOthers();
            }
            notice.push_back(double(t.nsecsElapsed()) / 1e6);
            other.catchUp(changed);
            visible.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(notice.begin(), notice.end());
        std::sort(visible.begin(), visible.end());
        const QByteArray name = table == &data::tables::expertMsg ? "expert" : "department";
        std::printf("change_notice_%s_ms: %.1f ms\n", name.constData(), notice[notice.size() / 2]);
        std::printf("change_visible_%s_ms: %.1f ms\n", name.constData(), visible[visible.size() / 2]);
    }
    return 0;
}
