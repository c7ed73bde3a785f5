#pragma once
// A throwaway PostgreSQL cluster for the server tests: initdb and pg_ctl in a
// temporary folder, listening only on a Unix socket there, owned by the
// unprivileged "postgres" account when the tests run as root. One cluster per
// test program; each test takes a fresh, empty database in it. A cluster that
// cannot start fails the test with the reason: server tests never skip.

#include <QString>
#include <QTemporaryDir>

class PgCluster {
public:
    // The program's cluster, started on first use; nullptr (with `problem`
    // set) when it cannot start.
    static PgCluster* instance(QString* problem);

    // A new empty database; returns its connection string.
    QString freshDatabase();
    // Ends every connection to `url`'s database but the caller's own, as a
    // server restart or a dropped network would.
    void killConnections(const QString& url);
    QString adminUrl() const;

    ~PgCluster();

private:
    PgCluster() = default;
    bool start(QString* problem);
    QString run(const QStringList& command, bool* ok) const;

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_data;
    QString m_user; // the account the server runs as; empty: the current one
    int m_databases = 0;
};

// In a test slot: the cluster, or QFAIL with why it could not start.
#define QUORVA_NEED_SERVER(var)                                                                                        \
    QString var##Problem;                                                                                              \
    PgCluster* var = PgCluster::instance(&var##Problem);                                                               \
    if (!var)                                                                                                          \
        QFAIL(qPrintable(QStringLiteral("the PostgreSQL test cluster could not start: ") + var##Problem));
