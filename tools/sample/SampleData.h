#pragma once
// Builds ProSys.mdb files with known content: the fixture builder of the tests
// and benchmarks, and the data of quorva-sample. Everything is deterministic
// for a seed.

#include "data/Database.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace sample {

using Fields = QHash<QString, QString>; // field name -> value; the rest take defaults

// Writes a new database with the schema and the delivered lookup rows (and the
// delivered expert categories unless told otherwise), then lets a test add
// exactly the rows it needs. Rows are stored by finish() in one transaction.
class Builder {
public:
    explicit Builder(const QString& dbPath, bool deliveredExpertTypes = true);
    Builder(const QString& dbPath, const QString& key, bool deliveredExpertTypes = true);
    // Fills an empty database on a PostgreSQL server.
    static std::unique_ptr<Builder> onServer(const QString& url, bool deliveredExpertTypes = true);
    ~Builder();

    QString addDepartment(const QString& name, const Fields& f = {});
    QString addStaff(const QString& name, const QString& departmentId, const Fields& f = {});
    // The account of a staff member: limits "0" administrator, "1" manager, "2" leader.
    void addAccount(const QString& staffId, const QString& userName, const QString& password, const QString& limits);
    // Adds a staff member with an account in one step; returns the Id.
    QString addUser(const QString& name, const QString& userName, const QString& password, const QString& limits,
                    const QString& departmentId = QStringLiteral("0001"));
    QString addExpertType(const QString& name, const QString& memo = QStringLiteral(" "));
    QString addExpert(const QString& name, const Fields& f = {});
    QString addProject(const QString& name, const Fields& f = {});
    void addLink(const QString& projectId, const QString& expertId, const Fields& f = {});
    QString addLog(const QString& expertId, const QString& time, const QString& selDel);

    // Commits and closes; on a server the register is then set up for
    // accounts (see ServerRoles.h) and each account added becomes a login
    // role with its password.
    void finish();

    static Fields expertDefaults();
    // Test fixtures hash account passwords at the minimum cost to stay fast.
    void setCheapHashes(bool on) { m_cheapHashes = on; }

private:
    Builder(data::Database db, bool deliveredExpertTypes);
    QString insertNumbered(const QString& table, int width, qsizetype& counter, const Fields& f,
                           const Fields& defaults);
    void insert(const QString& table, const Fields& f, const Fields& defaults);

    std::unique_ptr<data::Database> m_db;
    QString m_serverUrl; // set on a server
    struct Account {
        QString user, password;
        int limits = 0;
    };
    std::vector<Account> m_accounts;
    bool m_cheapHashes = false;
    qsizetype m_dept = 0, m_staff = 0, m_types = 0, m_experts = 0, m_projects = 0, m_logs = 0;
};

struct Options {
    qsizetype experts = 200;
    qsizetype projects = 20;
    quint32 seed = 1;
    QString password = QStringLiteral("quorva");
};

// The demo and benchmark database: departments, staff, the accounts admin,
// pm and leader (password as given), experts over all lookup codes (some
// disabled, some temporary), and projects with experts drawn by the draw
// rules: their log rows, sealed draw records (a discarded draw, a removal
// with its seat filled from an alternate, a roll, a manual pick and a draw
// claimed by a project's saving among them) and link rows. With `serverUrl`
// the register fills that empty database on a server instead of the file.
void writeSample(const QString& dbPath, const Options& options, const QString& serverUrl = {});

} // namespace sample
