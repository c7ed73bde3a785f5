// Start-up cost: writing a large register and reading every cache, as the
// main window does after the login.
#include "data/DataStore.h"
#include "sample/SampleData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const data::AppPaths paths(dir.path());
    for (qsizetype experts : {10000, 100000}) {
        QFile::remove(paths.database());
        QElapsedTimer t;
        t.start();
        sample::Options o;
        o.experts = experts;
        o.projects = experts / 100;
        sample::writeSample(paths.database(), o);
        const qint64 write = t.elapsed();
        data::DataStore store(paths);
        t.restart();
        store.LoadAll();
        const qint64 all = t.elapsed();
        t.restart();
        store.LoadExpertMsg();
        const qint64 experts1 = t.elapsed();
        t.restart();
        store.LoadLoginPwd();
        const qint64 small = t.elapsed();
        std::printf(
            "experts=%lld  write sample %lld ms  LoadAll %lld ms  LoadExpertMsg %lld ms  LoadLoginPwd %lld ms\n",
            (long long)experts, write, all, experts1, small);
    }
    return 0;
}
