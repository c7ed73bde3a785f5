// quorva-sample: writes DIR/ProSys.mdb with deterministic demo data.
#include "sample/SampleData.h"

#include "data/AppPaths.h"
#include "data/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes DIR/ProSys.mdb with demo data for tests, demos and benchmarks."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Target folder."), QStringLiteral("DIR"));
    const QCommandLineOption experts(QStringLiteral("experts"), QStringLiteral("Number of experts."),
                                     QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption projects(QStringLiteral("projects"), QStringLiteral("Number of projects."),
                                      QStringLiteral("M"), QStringLiteral("20"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("S"),
                                  QStringLiteral("1"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password of admin, pm and leader."),
                                      QStringLiteral("P"));
    parser.addOptions({out, experts, projects, seed, password});
    parser.process(app);
    if (!parser.isSet(out) || !parser.isSet(password)) {
        std::fprintf(stderr, "quorva-sample: --out DIR and --password P are required\n");
        return 2;
    }
    sample::Options o;
    o.experts = parser.value(experts).toLongLong();
    o.projects = parser.value(projects).toLongLong();
    o.seed = parser.value(seed).toUInt();
    o.password = parser.value(password);
    QDir().mkpath(parser.value(out));
    const QString path = data::AppPaths(parser.value(out)).database();
    try {
        sample::writeSample(path, o);
    } catch (const data::DbError& e) {
        std::fprintf(stderr, "quorva-sample: %s\n", e.what());
        return 1;
    }
    std::printf("%s: %lld experts, %lld projects\n", qPrintable(path), (long long)o.experts, (long long)o.projects);
    return 0;
}
