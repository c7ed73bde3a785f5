#pragma once
// The table cache and its loaders, and the one way to write: a piece of work
// (open, change rows, commit, close). Screens read the caches; after a write
// they run the loaders of the tables they wrote.

#include "data/AppPaths.h"
#include "data/CachedTable.h"
#include "data/Database.h"

#include <QPair>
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

// A prepared insert for many rows of one table; each row's values are fitted
// to the fields' byte limits like every other write.
class RowInserter {
public:
    RowInserter(const TableDef& table, Statement statement);
    void add(const QStringList& values); // by position; missing values are " "

private:
    const TableDef& m_table;
    Statement m_statement;
};

// One piece of work: opens the database and a transaction; nothing is stored
// unless commit() runs. Destroying an uncommitted Work rolls it back.
// Every value written through it is shortened to its field's byte limit from
// the schema, so no caller can store an over-long value.
class Work {
public:
    explicit Work(const DataStore& store);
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
    void commit();
    Database& database() { return m_db; }

private:
    void touch(const TableDef& table);
    QString assignments(const TableDef& table, const Criteria& set, QStringList& binds);
    const DataStore& m_store;
    Database m_db;
    QStringList m_touched; // tables written, announced on the server at commit
    Transaction m_tx;
    qint64 m_versionAtStart;
};

class DataStore {
public:
    // The encrypted file of the application folder, or, when `serverUrl`
    // is not empty, the database on that PostgreSQL server.
    explicit DataStore(AppPaths paths, QString key = databaseKey(), QString serverUrl = {});
    ~DataStore();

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

    // Opens ProSys.mdb of the application folder, or connects to the server;
    // throws DbError. The first open that succeeds brings the database to the
    // newest version (see Migrations.h); later ones do not look at the
    // version again.
    Database OpenProSys() const;

    void LoadLoginPwd();
    void LoadOrgDepartment();
    void LoadOrgUser();
    void LoadExpertType();
    void LoadExpertMsg();
    void LoadLinkProAppraise();
    void LoadProjectMsg();
    void LoadLinkExpertSeldel();
    void LoadDrawRecord();
    void LoadProjectBidder();
    void LoadLookups();
    void LoadAll(); // every loader, in start-up order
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
    void reload(const TableDef& table);

    // The log screen's append: the row was written; the cache follows without a re-read.
    void appendLog(const QStringList& row);
    // After an import the register shows no experts until the next start.
    void hideExperts();

    // Whether another program changed the file since the caches were last
    // brought in line with it (by markInSync, after a full load). Own pieces
    // of work keep the caches in line as long as nobody else wrote between.
    bool changedElsewhere() const;
    void markInSync();
    // Reloads every working table (the register stays hidden after an
    // import), after which the caches are in line with the file.
    void refresh();

    // On the server: starts listening for the changes other programs
    // announce when they commit. listenSocket() is the connection's socket
    // for a notifier (-1 when not listening); takeChangesOfOthers() returns
    // the tables they changed since it was last called (all working tables
    // when the listening connection had to be made again, as announcements
    // may have been missed), and reloadTables() reads those caches anew.
    void startListening();
    int listenSocket() const;
    QStringList takeChangesOfOthers();
    void reloadTables(const QStringList& tables);
    // The channel the server announces changes on.
    static QString changeChannel() { return QStringLiteral("quorva_changes"); }

    CachedTable loginPwd, orgDepartment, orgUser, expertType, expertMsg, projectMsg, linkProAppraise, linkExpertSeldel,
        resourceType, resourceIndustry, resourceZhicheng, resourceDegree, resourceAssess, resourceArea,
        resourceProvince;
    CachedTable drawRecord, projectBidder;

    CachedTable& cacheOf(const TableDef& table);

    // Set once the file was found damaged while reading it: from then on no
    // piece of work writes to it (each is refused with kDamagedText), so the
    // damage cannot spread into what is still sound.
    bool damaged() const { return m_damaged; }
    // Why nothing can be saved to the database (a read-only file, folder or
    // disk), found by trying to take the write lock; empty when saving works.
    QString writeProblem() const;
    static const QString kDamagedText;

private:
    template <class Read>
    void reading(Read read);
    void loadWorkingTables();
    void emptyCaches();
    friend class Work;
    // The file's change counter as one long-lived connection sees it: it
    // moves whenever any other connection commits. -1 when unreadable.
    qint64 fileVersion() const;

    AppPaths m_paths;
    QString m_key;
    QString m_serverUrl;
    bool m_damaged = false;
    bool m_expertsHidden = false;
    mutable std::unique_ptr<Database> m_watch;
    std::unique_ptr<Listener> m_listener;
    QString m_token; // tells this store's own announcements from others'
    mutable qint64 m_synced = -1;
    // Every piece of work opens the file anew: the migration runs once a run.
    mutable bool m_upToDate = false;
};

} // namespace data
