// quorva-sample: writes DIR/ProSys.mdb, or fills an empty database on a
// PostgreSQL server, with deterministic demo data.
#include "sample/SampleData.h"

#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/NewDatabase.h"
#include "data/ServerUrl.h"
#include "rules/DbMessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Exit code 2 means bad arguments, 1 means the database step failed, and 0 means success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes DIR/ProSys.mdb, or fills the empty database of --db-url on a PostgreSQL server, "
                       "with demo data for tests, demos and benchmarks."));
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
    const QCommandLineOption dbUrl(QStringLiteral("db-url"),
                                   QStringLiteral("Connection string or service of an empty server database, "
                                                  "filled instead of a file (no password in it: use ~/.pgpass)."),
                                   QStringLiteral("URL"));
    parser.addOptions({out, experts, projects, seed, password, dbUrl});
    parser.process(app);
    const QString url = parser.value(dbUrl);
    // Comparing the two isSet() results rejects both having both --out and --db-url and having
    // neither, and --password is always required.
    if (parser.isSet(out) == parser.isSet(dbUrl) || !parser.isSet(password)) {
        std::fprintf(stderr, "quorva-sample: --out DIR or --db-url URL, and --password P, are required\n");
        return 2;
    }
    // Checked before any connection, so a URL that carries a password never reaches the server.
    if (!url.isEmpty() && data::serverUrlHasPassword(url)) {
        std::fprintf(stderr, "quorva-sample: the connection string holds a password; put it in ~/.pgpass instead\n");
        return 2;
    }
    sample::Options o;
    o.experts = parser.value(experts).toLongLong();
    o.projects = parser.value(projects).toLongLong();
    o.seed = parser.value(seed).toUInt();
    o.password = parser.value(password);
    // Exactly one of `path` and `url` is non-empty, and writeSample() is handed both, which tells
    // it which target to fill.
    const QString path = url.isEmpty() ? data::AppPaths(parser.value(out)).database() : QString();
    // The output folder is created only for a file target, before anything is written.
    if (url.isEmpty())
        QDir().mkpath(parser.value(out));
    try {
        // The emptiness check sits inside the try, so connection failures are reported through the
        // same DbError handler. A database that already has tables ends with exit 1.
        if (!url.isEmpty() && !data::serverIsEmpty(url)) {
            std::fprintf(stderr, "quorva-sample: the server database already holds tables; give an empty one\n");
            return 1;
        }
        sample::writeSample(path, o, url);
    } catch (const data::DbError& e) {
        // Database errors print the general description followed by the detail on one line.
        const QString text = rules::describe(e) + QLatin1Char(' ') + rules::describeDetail(e);
        std::fprintf(stderr, "quorva-sample: %s\n", text.toUtf8().constData());
        return 1;
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "quorva-sample: %s\n", e.what());
        return 1;
    }
    // The summary names the file path or the server's label, with the counts used (by default 200
    // experts and 20 projects).
    const QString written = url.isEmpty() ? path : data::serverLabel(url);
    std::printf("%s: %lld experts, %lld projects\n", qPrintable(written), (long long)o.experts, (long long)o.projects);
    return 0;
}
