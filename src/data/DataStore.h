#pragma once
// The table caches and the one way to write: a piece of work (open, change
// rows, commit, close). Everyone reads the caches; only the store changes
// them. A committed piece of work tells the store which tables it changed
// (and the rows it added, where that is all it did); the store brings those
// caches in line and announces the change through its notifier (Changes.h),
// as it does for what other programs changed and for a replaced database.

#include "data/AppPaths.h"
#include "data/CachedTable.h"
#include "data/Changes.h"
#include "data/Database.h"

#include <QPair>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace data {

// Field = value conditions, all of which a row must meet. Field names are
// checked against the schema; values are always bound.
using Criteria = std::vector<QPair<QString, QString>>;

class DataStore;
class Listener;

// Tables read apart from the caches, to be put in all at once (see
// DataStore::startAfterLogin).
struct TableSet {
    std::vector<std::pair<const TableDef*, CachedTable>> tables{};
    qint64 version = -1; // the file's change counter before the read
    std::optional<DbError> error{}; // what stopped the read
};

// What became of an edit of one row (see Work::updateExpecting).
enum class EditResult {
    Done,
    Changed, // someone else changed the row since it was loaded: nothing was written
    Gone, // the row is no longer there
};

// The highest expert numbers in the register and in what names experts
// besides it (see Work::expertNumbers); 0 where none.
struct ExpertNumbers {
    qint64 inRegister = 0;
    qint64 inHistory = 0;
    qint64 highest() const { return std::max(inRegister, inHistory); }
};

// What one piece of work changed in one table: the rows it inserted, as
// stored, while inserting is all it did; `rowsOnly` false once it updated or
// deleted rows (the store then reads the table anew).
struct TableChange {
    const TableDef* table = nullptr;
    bool rowsOnly = true;
    std::vector<QStringList> added{};
};

// A prepared insert for many rows of one table; each row's values are fitted
// to the fields' byte limits like every other write.
class RowInserter {
public:
    RowInserter(const TableDef& table, Statement statement, TableChange& change);
    void add(const QStringList& values); // by position; missing values are " "

private:
    const TableDef& m_table;
    Statement m_statement;
    TableChange& m_change;
};

// One piece of work: opens the database and a transaction; nothing is stored
// unless commit() runs. Destroying an uncommitted Work rolls it back.
// Every value written through it is shortened to its field's byte limit from
// the schema, so no caller can store an over-long value.
class Work {
public:
    explicit Work(DataStore& store);
    void insert(const TableDef& table, const QStringList& values); // by position
    RowInserter inserter(const TableDef& table);
    // Sets fields (by name) of every matching row; returns how many matched.
    qsizetype update(const TableDef& table, const Criteria& where, const Criteria& set);
    // Sets fields of the row `id` only while it still holds the values
    // `expected` (field = value, compared as texts, NULL as empty): an edit
    // never overwrites what someone else saved since the row was loaded.
    EditResult updateExpecting(const TableDef& table, const QString& id, const Criteria& expected, const Criteria& set);
    // The same with the whole row as it was loaded (Id first); an empty row
    // expects nothing.
    EditResult updateLoaded(const TableDef& table, const QString& id, const QStringList& loaded, const Criteria& set);
    qsizetype remove(const TableDef& table, const Criteria& where);
    qsizetype removeAll(const TableDef& table);
    // Each distinct stored value of `field` with the number of rows holding
    // it, read inside this piece of work (so it sees what the file holds,
    // not what a cache shows).
    std::vector<std::pair<QString, qsizetype>> countBy(const TableDef& table, const QString& field);
    // Every row of `table` as the file holds it inside this piece of work, in
    // read order (for a rule that must see the file, not a cache).
    CachedTable read(const TableDef& table);
    // The highest numeric identifier the file holds in `table` (0 when none),
    // and the identifier for a new row: that plus one, `table.idWidth` digits
    // with leading zeros. Read inside this piece of work, which holds the
    // write lock from its start, so two programs saving at once never get
    // the same identifier, whatever their caches show.
    qint64 highestId(const TableDef& table);
    // The row with the highest numeric identifier as the file holds it
    // inside this piece of work; empty when the table has none.
    QStringList lastRow(const TableDef& table);
    QString nextId(const TableDef& table);
    // The identifier `offset` places after the highest (for several new rows).
    QString idAfterHighest(const TableDef& table, qint64 offset);
    // The expert numbers ever named, read inside this piece of work: the
    // highest Id of the register, and the highest the history names (the
    // project links, the log, and the Id lists of the draw records: pools,
    // results, the chosen, stopped rolls). An expert's Id stays his even
    // after he left the register, so a new expert is numbered above both.
    // Like highestId(), it takes the numbering lock of the register first
    // and counts only Ids made of digits.
    ExpertNumbers expertNumbers();
    qint64 highestExpertNumber() { return expertNumbers().highest(); }
    // The Id for a new expert: highestExpertNumber() plus one, as wide as
    // the register's Ids.
    QString nextExpertId();
    // Takes the register's lock until this piece of work ends: a replacement
    // of the register (an upload) takes it before it reads anything, and so
    // does a piece of work that links experts to a project, so the two take
    // turns. The file's write lock does this already; on the server it is
    // the numbering lock of expert_msg.
    void lockRegister();
    // The register's rows of `ids` as they stand inside this piece of work,
    // each as Id, Name and Status, in the register's order; an Id the
    // register no longer holds has none. Takes lockRegister() first; on the
    // server the rows read are held besides (FOR SHARE) until the work ends,
    // so another program's deletion or change of them waits for it.
    std::vector<QStringList> registerRows(const QStringList& ids);
    void commit();
    Database& database() { return m_db; }

private:
    TableChange& touch(const TableDef& table);
    // A statement that may have changed rows of `table`: read anew at commit
    // when it did.
    void changed(const TableDef& table, qsizetype rows);
    QString assignments(const TableDef& table, const Criteria& set, QStringList& binds);
    DataStore& m_store;
    Database m_db;
    std::vector<std::unique_ptr<TableChange>> m_changes; // tables written, in order
    Transaction m_tx;
    qint64 m_versionAtStart;
};

class DataStore {
    // The caches, changed by the store alone; everyone else reads them
    // through the const references below.
    struct Caches {
        CachedTable loginPwd, orgDepartment, orgUser, expertType, expertMsg, projectMsg, linkProAppraise,
            linkExpertSeldel, resourceType, resourceIndustry, resourceZhicheng, resourceDegree, resourceAssess,
            resourceArea, resourceProvince, drawRecord, projectBidder;
    } m_caches;

public:
    // The encrypted file of the application folder, or, when `serverUrl`
    // is not empty, the database on that PostgreSQL server.
    explicit DataStore(AppPaths paths, QString key = databaseKey(), QString serverUrl = {});
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    const AppPaths& paths() const { return m_paths; }
    const QString& key() const { return m_key; }
    const QString& serverUrl() const { return m_serverUrl; }
    bool onServer() const { return !m_serverUrl.isEmpty(); }
    // What the login window names: the file's path, or the server's database.
    QString describeDatabase() const;
    // Moves to the database on the server of `url`, or to the file when it is
    // empty (before a login: the connection dialog). The caches are emptied,
    // and the next open connects, and brings the database up to date, anew.
    void useServer(const QString& url);
    // On the server: the account this program logs in as (its name and
    // password, kept in memory for the run), used by every connection from
    // now on; an empty one connects as the connection string says (the
    // owner's tools). An account works only on a register set up for it
    // (see ServerRoles.h): OpenProSys refuses one that is not, and never
    // migrates, which is the owner's work. The same account with a new
    // password keeps the connections it has.
    void useAccount(const ServerAccount& account);
    const ServerAccount& account() const { return m_account; }

    // Opens ProSys.mdb of the application folder, or connects to the server;
    // throws DbError. The first open that succeeds brings the database to the
    // newest version (see Migrations.h); later ones do not look at the
    // version again.
    Database OpenProSys() const;

    // Where every part of the program learns what changed (see Changes.h).
    ChangeNotifier& notifier() const { return *m_notifier; }

    // The login window's read: the accounts and the staff.
    void readForLogin();
    void LoadAll(); // every table, as at start-up
    // What the main window reads after the login (the login read the
    // accounts and the staff already).
    void LoadAfterLogin();
    // The same in three steps, so that the reading can run on a worker
    // thread while the window stays responsive: startAfterLogin() on the
    // store's own thread brings the database up to date and names the
    // tables; readTables() on any thread reads them, touching nothing of the
    // store but its settings; install() back on the store's thread puts them
    // in the caches, or throws the DbError that stopped the read. Nothing
    // else may use the store between the first step and the last.
    TableSet startAfterLogin();
    void readTables(TableSet& set) const;
    void install(TableSet set);

    // The rows of `table` as the database holds them now, read apart from
    // the caches (a check that must see the file, not what a cache shows).
    CachedTable stored(const TableDef& table) const;

    // What other programs changed since the caches were last in line: the
    // names of the tables, empty when nothing. On the server, the tables
    // their announcements name (all working tables when the listening
    // connection had to be made again, as announcements may have been
    // missed); on the file, every working table once its change counter
    // moved. catchUp() reads those tables anew and announces them.
    QStringList changesOfOthers();
    void catchUp(const QStringList& tables);
    // The whole database was replaced under the program (a restore): every
    // connection is made anew; a store that has read tables reads every
    // table again and announces it.
    void replaced();

    // On the server: starts listening for the changes other programs
    // announce when they commit; listenSocket() is the connection's socket
    // for a socket notifier (-1 when not listening).
    void startListening();
    int listenSocket() const;
    // The channel the server announces changes on.
    static QString changeChannel() { return QStringLiteral("quorva_changes"); }

    const CachedTable &loginPwd = m_caches.loginPwd, &orgDepartment = m_caches.orgDepartment,
                      &orgUser = m_caches.orgUser, &expertType = m_caches.expertType,
                      &expertMsg = m_caches.expertMsg, &projectMsg = m_caches.projectMsg,
                      &linkProAppraise = m_caches.linkProAppraise, &linkExpertSeldel = m_caches.linkExpertSeldel,
                      &resourceType = m_caches.resourceType, &resourceIndustry = m_caches.resourceIndustry,
                      &resourceZhicheng = m_caches.resourceZhicheng, &resourceDegree = m_caches.resourceDegree,
                      &resourceAssess = m_caches.resourceAssess, &resourceArea = m_caches.resourceArea,
                      &resourceProvince = m_caches.resourceProvince, &drawRecord = m_caches.drawRecord,
                      &projectBidder = m_caches.projectBidder;

    const CachedTable& cacheOf(const TableDef& table) const;

    // Set once the file was found damaged while reading it: from then on no
    // piece of work writes to it (each is refused with kDamagedText), so the
    // damage cannot spread into what is still sound.
    bool damaged() const { return m_damaged; }
    // Why nothing can be saved to the database (a read-only file, folder or
    // disk), found by trying to take the write lock; empty when saving works.
    QString writeProblem() const;
    static const QString kDamagedText;

private:
    friend class Work;
    template <class Read>
    void reading(Read read);
    CachedTable& cache(const TableDef& table);
    // Reads `tables` (lookups all together) and puts them in the caches.
    void reload(const QStringList& tables);
    void loadWorkingTables();
    void emptyCaches();
    // What a committed piece of work changed: the caches follow (rows
    // appended where that is all it did and the cache was in line, else the
    // table read anew) and the change is announced.
    void committed(const std::vector<std::unique_ptr<TableChange>>& changes, qint64 versionAtStart);
    // Whether another program changed the file since the caches were last
    // brought in line with it (own pieces of work keep them in line as long
    // as nobody else wrote between).
    bool changedElsewhere() const;
    // The file's change counter as one long-lived connection sees it: it
    // moves whenever any other connection commits. -1 when unreadable.
    qint64 fileVersion() const;
    static QStringList allTableNames();
    Database connectServer() const { return Database::server(m_serverUrl, m_account); }

    AppPaths m_paths;
    QString m_key;
    QString m_serverUrl;
    ServerAccount m_account;
    bool m_damaged = false;
    std::unique_ptr<ChangeNotifier> m_notifier;
    mutable std::unique_ptr<Database> m_watch;
    std::unique_ptr<Listener> m_listener;
    QString m_token; // tells this store's own announcements from others'
    mutable qint64 m_synced = -1;
    bool m_stale = false; // a read after an own commit failed: read everything at the next look
    bool m_read = false; // some table was read into the caches (a program, not the command-line tool)
    // Every piece of work opens the file anew: the migration runs once a run.
    mutable bool m_upToDate = false;
};

} // namespace data
