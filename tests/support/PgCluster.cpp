/*
 * Starts one throwaway PostgreSQL server per test process and hands out databases on it.
 * `instance` makes the single attempt to start it and keeps either the cluster or the failure
 * text. `start` finds the binaries, runs initdb into the temporary folder, rewrites pg_hba.conf
 * and launches the server on a socket inside that folder. `run` executes every command, through
 * runuser when the process is root. `freshDatabase` and `killConnections` connect as the owner
 * role through `adminUrl`. The destructor stops the server before the member `m_dir` removes the
 * folder.
 */
#include "PgCluster.h"

#include "data/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <memory>
#include <unistd.h>

namespace {
// Trusts pg_config's bindir only if initdb is there. Otherwise it scans /usr/lib/postgresql and
// tries the directory names from the last in sorted order to the first. It returns an empty string
// when none holds initdb.
QString findBin() {
    QProcess p;
    p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (p.waitForFinished(5000)) {
        const QString dir = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        if (QFile::exists(dir + QStringLiteral("/initdb")))
            return dir;
    }
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString dir = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(dir + QStringLiteral("/initdb")))
            return dir;
    }
    return {};
}
} // namespace

// The statics make the start happen once per process. A failed start is never retried: every later
// caller gets nullptr and the same failure text. A running cluster lives until static destruction
// at exit.
PgCluster* PgCluster::instance(QString* problem) {
    static std::unique_ptr<PgCluster> cluster;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        cluster.reset(new PgCluster());
        if (!cluster->start(&failure))
            cluster.reset();
    }
    if (!cluster && problem)
        *problem = failure;
    return cluster.get();
}

QString PgCluster::run(const QStringList& command, bool* ok) const {
    QStringList args = command;
    QString program = args.takeFirst();
    if (!m_user.isEmpty()) {
        // The command becomes `runuser -u postgres -- program args...`.
        args = QStringList{QStringLiteral("-u"), m_user, QStringLiteral("--"), program} + args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir.path());
    p.start(program, args);
    // The wait is at most 60 seconds, and a timeout counts as failure. The output mixes stdout and
    // stderr because the channels are merged.
    const bool finished = p.waitForFinished(60000);
    const QString out = QString::fromLocal8Bit(p.readAll());
    *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return out;
}

bool PgCluster::start(QString* problem) {
    m_bin = findBin();
    if (m_bin.isEmpty()) {
        *problem = QStringLiteral("initdb not found (install the postgresql package)");
        return false;
    }
    if (!m_dir.isValid()) {
        *problem = QStringLiteral("no temporary folder");
        return false;
    }
    m_data = m_dir.filePath(QStringLiteral("data"));
    if (::geteuid() == 0) {
        // The server refuses to run as root.
        m_user = QStringLiteral("postgres");
        bool ok = false;
        // Running `true` as postgres checks that runuser and the account work before anything else
        // is attempted.
        run({QStringLiteral("true")}, &ok);
        if (!ok) {
            *problem = QStringLiteral("running as root and the account \"postgres\" is not usable");
            return false;
        }
        // The folder goes to postgres so the server's account can create the data directory and
        // the log inside it.
        QProcess::execute(QStringLiteral("chown"), {m_user, m_dir.path()});
    }
    bool ok = false;
    // initdb makes "quorva" the superuser with trust authentication, UTF8 encoding and the C.UTF-8
    // locale. --no-sync skips flushing the new files to disk.
    QString out = run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), m_data, QStringLiteral("-A"),
                       QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("quorva"), QStringLiteral("-E"),
                       QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                      &ok);
    if (!ok) {
        *problem = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    // The owner "quorva" connects on the socket without a password, as the
    // owner's tools do on a server; every other role, as the program's
    // accounts do, proves its password by SCRAM.
    QFile hba(m_data + QStringLiteral("/pg_hba.conf"));
    // Truncate replaces the generated file entirely. PostgreSQL applies the first matching line,
    // so the trust line for quorva must come before the catch-all SCRAM line.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || hba.write("local all quorva trust\nlocal all all scram-sha-256\n") < 0) {
        *problem = QStringLiteral("pg_hba.conf could not be written");
        return false;
    }
    hba.close();
    const QString options =
        QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c max_connections=60").arg(m_dir.path());
    // -w makes pg_ctl wait until the server accepts connections, so a zero exit means it is ready.
    out = run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data, QStringLiteral("-o"), options,
               QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
               QStringLiteral("start")},
              &ok);
    if (!ok) {
        // The server log usually holds the real reason, so it is appended to pg_ctl's own output.
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        *problem = QStringLiteral("pg_ctl start failed: ") + out + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    return true;
}

PgCluster::~PgCluster() {
    bool ok = false;
    run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data, QStringLiteral("-m"),
         QStringLiteral("immediate"), QStringLiteral("stop")},
        &ok);
}

// A host that is a directory path makes libpq connect through the Unix socket in that folder.
QString PgCluster::adminUrl() const { return QStringLiteral("host=%1 user=quorva dbname=postgres").arg(m_dir.path()); }

QString PgCluster::freshDatabase() {
    // The name joins the process id and a per-cluster counter, for example t4242_1, then t4242_2.
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_databases);
    data::Database admin = data::Database::server(adminUrl());
    admin.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    return QStringLiteral("host=%1 user=quorva dbname=%2").arg(m_dir.path(), name);
}

// Connects to the url's own database, so current_database() picks it; excluding pg_backend_pid()
// spares this admin connection itself.
void PgCluster::killConnections(const QString& url) {
    data::Database admin = data::Database::server(url);
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                              "current_database() AND pid <> pg_backend_pid()"));
}
