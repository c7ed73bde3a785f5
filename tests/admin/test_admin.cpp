// quorva-admin as an office's scheduler runs it: a process without a
// display, against real database files. Each command's success, refusals and
// failures with their exit codes and the texts the screens show; a refused
// or failed command leaves the database byte-identical.
#include "DrawSeeds.h"
#include "PgCluster.h"
#include "SealedDraws.h"
#include "TestApp.h"
#include "VersionFixture.h"
#include "data/Integrity.h"
#include "data/Migrations.h"
#include "data/NewDatabase.h"
#include "data/RegisterCopy.h"
#include "data/Rekey.h"
#include "data/ServerRoles.h"
#include "data/ServerUrl.h"
#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRules.h"
#include "experts/rules/ExpertRules.h"
#include "projects/rules/ProjectRules.h"
#include "transfer/rules/DatabaseFile.h"
#include "transfer/rules/TransferFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using version_fixture::fileBytes;

// What a database file holds, table by table: copies made through the
// engine hold the same rows under pages encrypted anew.
bool sameContent(const QString& a, const QString& b) {
    data::Database x(a, data::databaseKey());
    data::Database y(b, data::databaseKey());
    return data::digestOf(x) == data::digestOf(y);
}

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }
// The login name the system gives the tool in these tests.
const QString kLoginName = QStringLiteral("clerk");

QString fixture(const QString& name) { return QStringLiteral(TRANSFER_FIXTURES "/") + name; }

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs quorva-admin with `arguments`, with no display, with `settings`
// added to the environment and `input` on its standard input (a pipe, not a
// terminal).
Run admin(const QStringList& arguments, const QList<QPair<QString, QString>>& settings = {},
          const QByteArray& input = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(display));
    for (const auto& [name, value] : settings)
        env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ADMIN_PROGRAM), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The run ended with `exitCode` and said each of `said` (whitespace and line
// breaks aside); a run that succeeded said nothing on stderr, one that did
// not gave its reason there.
void expectRun(const Run& run, int exitCode, const QStringList& said) {
    const QString all = (run.out + QLatin1Char('\n') + run.err).simplified();
    const QString shown = QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(run.exitCode).arg(run.out, run.err);
    QVERIFY2(run.exitCode == exitCode, qPrintable(shown));
    for (const QString& text : said)
        QVERIFY2(all.contains(text.simplified()), qPrintable(text + QStringLiteral("\nnot in\n") + shown));
    QVERIFY2(exitCode == 0 ? run.err.isEmpty() : !run.err.isEmpty(), qPrintable(shown));
}

// The standard accounts, `experts` with long résumés (pages enough to damage
// one in the middle) and `projects` still waiting for their experts.
void fillRegister(sample::Builder& b, int experts, int projects) {
    TestApp::addStandardUsers(b);
    for (int i = 0; i < experts; ++i)
        b.addExpert(QStringLiteral("专家%1").arg(i), {{"Resume", QString(100, QChar(u'历'))}});
    for (int i = 0; i < projects; ++i)
        b.addProject(QStringLiteral("项目%1").arg(i + 1), {{"client_name", S("市医院")}, {"NewStatus", S("未完成")}});
}

// An office's application folder: the standard accounts and a register of
// `experts` with long résumés (pages enough to damage one in the middle),
// in a database named `name`; a folder elsewhere for backups.
struct Office {
    TestApp app;
    QTemporaryDir elsewhere;
    QString database;

    explicit Office(const QString& name = QStringLiteral("ProSys.mdb"), int experts = 300, int projects = 0) {
        auto b = app.builder();
        fillRegister(*b, experts, projects);
        b->finish();
        database = app.paths.file(name);
        if (name != data::AppPaths::databaseName())
            QFile::rename(app.paths.database(), database);
    }

    QString copy() const { return elsewhere.filePath(S("备份.mdb")); }

    // Changes the database as `state` names: "sound" leaves it as it is.
    void spoil(const QString& state) const {
        if (state == QLatin1String("damaged"))
            damageMiddlePage(database);
        else if (state == QLatin1String("missing"))
            QFile::remove(database);
        else if (state == QLatin1String("older"))
            version_fixture::setFileVersion(database, QString());
        else if (state == QLatin1String("no table"))
            data::Database(database, data::databaseKey()).exec(QStringLiteral("DROP TABLE login_pwd"));
        else if (state == QLatin1String("no records table"))
            data::Database(database, data::databaseKey()).exec(QStringLiteral("DROP TABLE draw_record"));
        else if (state == QLatin1String("no login table"))
            data::Database(database, data::databaseKey()).exec(QStringLiteral("DROP TABLE login_try"));
        else if (state == QLatin1String("no records and bidders")) {
            data::Database db(database, data::databaseKey());
            db.exec(QStringLiteral("DROP TABLE draw_record"));
            db.exec(QStringLiteral("DROP TABLE project_bidder"));
        }
        else if (state == QLatin1String("version 3, no records table")) {
            data::Database db(database, data::databaseKey());
            db.exec(QStringLiteral("UPDATE schema_version SET \"Version\" = '3'"));
            db.exec(QStringLiteral("DROP TABLE draw_record"));
        }
        else if (state == QLatin1String("writes fail"))
            failWritesTo(data::AppPaths::ofDatabase(database), QStringLiteral("expert_msg"));
    }

    // {db}, {copy} and {three} (an import sheet of three experts) in
    // arguments; {db}, {copy} and {version} (the newest) in expected texts.
    QStringList arguments(QStringList list) const {
        for (QString& a : list)
            a.replace(QStringLiteral("{db}"), database)
                .replace(QStringLiteral("{copy}"), copy())
                .replace(QStringLiteral("{three}"), fixture(QStringLiteral("three.xlsx")));
        return list;
    }
    QStringList texts(QStringList list) const {
        for (QString& t : list)
            t.replace(QStringLiteral("{db}"), transfer::shownPath(database))
                .replace(QStringLiteral("{copy}"), transfer::shownPath(copy()))
                .replace(QStringLiteral("{version}"), QString::number(data::newestVersion()));
        return list;
    }

    QStringList filesBeside() const { return QDir(app.folder()).entryList(QDir::Files | QDir::Hidden); }
};

// The environment quorva-sample runs in: its anchor log at `anchorLog`, or,
// without one, not the log a test set, so that the sample keeps its own
// beside its database.
QProcessEnvironment sampleEnvironment(const QString& anchorLog = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUORVA_ANCHOR_LOG"));
    if (!anchorLog.isEmpty())
        env.insert(QStringLiteral("QUORVA_ANCHOR_LOG"), anchorLog);
    return env;
}

// ---- draw records -------------------------------------------------------------

namespace draws = rules::draws;

// The time the fixture's draws are made.
const QDateTime kDrawTime(QDate(2026, 12, 13), QTime(10, 0));

// An office whose draws the rules record: its database the office's file,
// or a database on the test cluster (`engine` "server") filled alike; the
// anchor log the rules append to in the folder elsewhere, as an office keeps
// it on another disk; a backup of the file taken before any draw.
struct DrawOffice {
    Office office;
    QString url; // empty for the file
    QString anchors;
    DrawOffice(const QString& engine, PgCluster* cluster)
        : office(QStringLiteral("ProSys.mdb"), engine == QLatin1String("server") ? 0 : 20,
                 engine == QLatin1String("server") ? 0 : 2),
          anchors(office.elsewhere.filePath(QStringLiteral("anchors.log"))) {
        if (engine == QLatin1String("server")) {
            url = cluster->freshDatabase();
            auto b = sample::Builder::onServer(url);
            fillRegister(*b, 20, 2);
            b->finish();
        } else {
            transfer::backupDatabase(office.database, data::databaseKey(), office.copy());
        }
        testing::useAnchorLog(anchors);
    }
    // What --db names.
    QString location() const { return url.isEmpty() ? office.database : url; }
    data::Database open() const {
        return url.isEmpty() ? data::Database(office.database, data::databaseKey()) : data::Database::server(url);
    }
    std::unique_ptr<data::DataStore> store() const {
        auto s = url.isEmpty()
                     ? std::make_unique<data::DataStore>(data::AppPaths::ofDatabase(office.database))
                     : std::make_unique<data::DataStore>(data::AppPaths(office.app.folder()), data::databaseKey(), url);
        s->LoadAll();
        return s;
    }
    // The database's contents, to see that the check changed nothing: the
    // hash of the file's bytes, or each table's rows and digest on the server.
    QString state() const {
        if (url.isEmpty())
            return QString::fromLatin1(
                QCryptographicHash::hash(fileBytes(office.database), QCryptographicHash::Sha256).toHex());
        data::Database db = open();
        QString all;
        for (const data::TableDigest& d : data::digestOf(db))
            all += QStringLiteral("%1 %2 %3\n").arg(d.table).arg(d.rows).arg(d.sha256);
        return all;
    }
};

// Draws recorded by the rules for projects 0001 and 0002, with seeds 1, 2, ...
// in turn, and the projects completed with their experts:
//   000001-000003 0001 random, 3 seats and 2 alternates: commitment, draw, confirmation
//   000004-000006 0002 random, 2 seats and 1 alternate: commitment, draw, discarded
//   000007-000009 0002 random, 2 seats and 1 alternate: commitment, draw, confirmation
//   000010        0002 removal of the first seat
//   000011        0002 fill from the alternate
//   000012-000014 0001 roll: commitment, the roll as stopped, confirmation
//   000015        0001 "建项": its four experts written to it
//   000016        0002 "建项": its two experts written to it
void recordDraws(data::DataStore& store) {
    const rules::Actor actor{QStringLiteral("0002"), rules::Role::ProjectManager};
    const draws::SeedSource seeds = testing::seedsFrom(1);
    const draws::DrawTarget first{QStringLiteral("0001"), {}, S("市医院"), {}};
    const draws::DrawTarget second{QStringLiteral("0002"), {}, S("市医院"), {}};
    auto draw = [&](const draws::DrawTarget& target, draws::DrawKind kind, qint64 seats, qint64 alternates,
                    const QStringList& seated = {}) {
        return draws::makeDraw(store, actor, target, seated, {kind, {}, 0, seats, alternates}, seeds, kDrawTime);
    };
    // Confirms the draw's seats, which join `seated`.
    auto confirm = [&](draws::PendingDraw& d, rules::DrawnList& seated) {
        rules::DrawnList picked;
        for (qsizetype row : d.seatRows)
            picked.push_back(rules::DrawnExpert::of(store, d.experts.row(row)));
        QVERIFY(draws::confirmDraw(store, d, picked).ok());
        seated.insert(seated.end(), picked.begin(), picked.end());
    };

    rules::DrawnList onFirst, onSecond;
    draws::PendingDraw one = draw(first, draws::DrawKind::Random, 3, 2);
    confirm(one, onFirst);
    draws::PendingDraw dropped = draw(second, draws::DrawKind::Random, 2, 1);
    QVERIFY(draws::discardDraw(store, dropped).ok());
    draws::PendingDraw two = draw(second, draws::DrawKind::Random, 2, 1);
    confirm(two, onSecond);
    QVERIFY(draws::removeDrawn(store, actor, second, onSecond, 0, draws::removalReasons().first()).ok());
    QVERIFY(draws::fillFromAlternate(store, actor, second, onSecond).ok());
    QStringList seated;
    for (const rules::DrawnExpert& e : onFirst)
        seated << e.id;
    draws::PendingDraw roll = draw(first, draws::DrawKind::Roll, 0, 0, seated);
    for (int tick = 0; tick < 4; ++tick)
        draws::rollTick(roll);
    QVERIFY(draws::rollStop(roll) >= 0);
    confirm(roll, onFirst);
    QVERIFY(rules::projects::completeProject(store, actor, QStringLiteral("0001"), S("项目1"), onFirst).ok());
    QVERIFY(rules::projects::completeProject(store, actor, QStringLiteral("0002"), S("项目2"), onSecond).ok());
    QCOMPARE(store.drawRecord.count(), 16);
}

// The stored records, edited as someone holding the key could edit them
// behind the rules' back, and written back row by row.
struct StoredChain {
    const data::TableDef& table = data::tables::drawRecord;
    std::vector<QStringList> rows;
    std::vector<QStringList> original;

    explicit StoredChain(data::Database& db) {
        const data::CachedTable stored = data::readTable(db, table);
        for (qsizetype r = 0; r < stored.count(); ++r)
            rows.push_back(stored.row(r));
        original = rows;
    }
    qsizetype rowOf(const QString& id) const {
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].value(0) == id)
                return qsizetype(r);
        return -1;
    }
    QString& field(const QString& id, const char* name) {
        return rows[size_t(rowOf(id))][table.fieldIndex(QLatin1String(name))];
    }
    // Seals the record `id` again, and every one after it: its own hash and
    // its link to the one before, so the chain is whole once more.
    void resealFrom(const QString& id) {
        const int prev = table.fieldIndex(QStringLiteral("Prev_hash"));
        const int hash = table.fieldIndex(QStringLiteral("Hash"));
        for (size_t r = size_t(rowOf(id)); r < rows.size(); ++r) {
            rows[r][prev] = r == 0 ? draws::chainStart() : rows[r - 1][hash];
            rows[r][hash] = draws::hashOfValues(rows[r]);
        }
    }
    void write(data::Database& db) const {
        QStringList set;
        for (const QString& f : table.fieldNames())
            set << QStringLiteral("\"%1\" = ?").arg(f);
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r] != original[r])
                db.prepare(
                      QStringLiteral("UPDATE draw_record SET %1 WHERE \"Id\" = ?").arg(set.join(QStringLiteral(", "))))
                    .bindAll(rows[r] + QStringList{original[r].value(0)})
                    .run();
    }
};

// Gives the draw `id` another program's seed, its key and its result, as
// though it had been drawn with them.
void reseed(StoredChain& chain, const QString& id) {
    const draws::Seed own = testing::seedNo(99);
    chain.field(id, "Own_seed") = draws::seedHex(own);
    chain.field(id, "Seed") =
        draws::seedHex(*draws::streamKey(own, chain.field(id, "Pool_hash"), chain.field(id, "Witness")));
    QStringList problems;
    const QString result = draws::joinIds(
        draws::replayResult(draws::DrawRecord::fromValues(chain.rows[size_t(chain.rowOf(id))]), problems));
    QVERIFY(problems.isEmpty());
    QVERIFY(result != chain.field(id, "Result"));
    chain.field(id, "Result") = result;
}

// Changes the stored records or the projects' experts as someone holding the
// key could, behind the rules' back: "sound" leaves them as they are. What
// the check should name comes back as {placeholder} → text.
QHash<QString, QString> tamperWith(const DrawOffice& at, const QString& how) {
    QHash<QString, QString> named;
    if (how == QLatin1String("older")) {
        version_fixture::setFileVersion(at.office.database, QString());
        return named;
    }
    if (how == QLatin1String("missing")) {
        QFile::remove(at.office.database);
        return named;
    }
    if (how == QLatin1String("replaced") && at.url.isEmpty()) {
        // The file put back as it was before the draws, by a copy of an
        // older backup.
        QFile::remove(at.office.database);
        QFile::copy(at.office.copy(), at.office.database);
        return named;
    }
    data::Database db = at.open();
    dropRecordGuards(db);
    StoredChain chain(db);
    auto swapFirstTwo = [&](const QString& id) {
        QStringList ids = draws::splitIds(chain.field(id, "Result"));
        ids.swapItemsAt(0, 1);
        chain.field(id, "Result") = draws::joinIds(ids);
    };
    auto deleteRecords = [&](const QString& from, const QString& to) {
        db.prepare(QStringLiteral("DELETE FROM draw_record WHERE \"Id\" >= ? AND \"Id\" <= ?"))
            .bindAll({from, to})
            .run();
    };
    if (how == QLatin1String("result"))
        swapFirstTwo(QStringLiteral("000008"));
    else if (how == QLatin1String("result, sealed again")) {
        swapFirstTwo(QStringLiteral("000008"));
        chain.field(QStringLiteral("000008"), "Hash") =
            draws::hashOfValues(chain.rows[size_t(chain.rowOf(QStringLiteral("000008")))]);
    } else if (how == QLatin1String("chosen")) {
        // The confirmation takes the draw's alternate instead of its first seat.
        const QStringList result = draws::splitIds(chain.field(QStringLiteral("000008"), "Result"));
        QStringList chosen = draws::splitIds(chain.field(QStringLiteral("000009"), "Chosen"));
        chosen.replace(0, result.last());
        chain.field(QStringLiteral("000009"), "Chosen") = draws::joinIds(chosen);
        named[QStringLiteral("{alternate}")] = result.last();
    } else if (how == QLatin1String("time"))
        chain.field(QStringLiteral("000005"), "Time") = QStringLiteral("2026-12-13 09:30:00");
    else if (how == QLatin1String("time, resealed")) {
        chain.field(QStringLiteral("000005"), "Time") = QStringLiteral("2026-12-13 09:30:00");
        chain.resealFrom(QStringLiteral("000005"));
    } else if (how == QLatin1String("pool")) {
        QString& pool = chain.field(QStringLiteral("000002"), "Pool");
        pool = draws::joinIds(draws::splitIds(pool).mid(1));
    } else if (how == QLatin1String("seed"))
        chain.field(QStringLiteral("000013"), "Seed") = draws::seedHex(testing::seedNo(99));
    else if (how == QLatin1String("link"))
        chain.field(QStringLiteral("000011"), "Prev_hash") = QString(64, QLatin1Char('f'));
    else if (how == QLatin1String("reseeded"))
        reseed(chain, QStringLiteral("000005"));
    else if (how == QLatin1String("reseeded, resealed")) {
        reseed(chain, QStringLiteral("000005"));
        chain.resealFrom(QStringLiteral("000005"));
    } else if (how == QLatin1String("reseeded, commitment too")) {
        reseed(chain, QStringLiteral("000005"));
        const QString seedHash =
            draws::seedHashOf(*draws::seedFromHex(chain.field(QStringLiteral("000005"), "Own_seed")));
        chain.field(QStringLiteral("000004"), "Seed_hash") = seedHash;
        chain.field(QStringLiteral("000005"), "Seed_hash") = seedHash;
        chain.resealFrom(QStringLiteral("000004"));
    } else if (how == QLatin1String("middle deleted"))
        deleteRecords(QStringLiteral("000008"), QStringLiteral("000008"));
    else if (how == QLatin1String("last deleted"))
        deleteRecords(QStringLiteral("000016"), QStringLiteral("000016"));
    else if (how == QLatin1String("last three deleted"))
        deleteRecords(QStringLiteral("000014"), QStringLiteral("000016"));
    else if (how == QLatin1String("all deleted"))
        db.exec(QStringLiteral("DELETE FROM draw_record"));
    else if (how == QLatin1String("expert changed")) {
        // One of project 0002's experts swapped for one no record seats.
        const data::CachedTable links = data::readTable(db, data::tables::linkProAppraise);
        QStringList linked;
        for (qsizetype r = 0; r < links.count(); ++r)
            linked << links.value(r, QStringLiteral("User_Id")).trimmed();
        QString other = QStringLiteral("000001");
        for (int n = 1; linked.contains(other); ++n)
            other = QString::number(n).rightJustified(6, QLatin1Char('0'));
        named[QStringLiteral("{linked}")] =
            links.lookup(QStringLiteral("pro_Id"), QStringLiteral("0002"), QStringLiteral("User_Id")).trimmed();
        named[QStringLiteral("{other}")] = other;
        db.prepare(QStringLiteral(
                       "UPDATE link_pro_appraise SET \"User_Id\" = ? WHERE \"pro_Id\" = '0002' AND \"User_Id\" = ?"))
            .bindAll({other, named[QStringLiteral("{linked}")]})
            .run();
    } else if (how == QLatin1String("temporary expert joined")) {
        // A temporary expert stored as the rules store one, then put on
        // project 0001 without the record that would seat him.
        std::unique_ptr<data::DataStore> store = at.store();
        rules::experts::ExpertEntry entry;
        entry.text[0] = S("临时专家");
        rules::DrawnList drawn;
        const rules::Outcome added = rules::experts::addTemporaryExpert(
            *store, {QStringLiteral("0002"), rules::Role::ProjectManager}, entry, drawn);
        if (!added.ok() || drawn.empty()) {
            qWarning() << "the temporary expert was not stored:" << added.message();
            return named;
        }
        named[QStringLiteral("{temporary}")] = drawn.back().id;
        db.prepare(QStringLiteral(
                       "INSERT INTO link_pro_appraise (\"pro_Id\", \"User_Id\", \"Sel_F_S\") VALUES ('0001', ?, ?)"))
            .bindAll({drawn.back().id, S("正选")})
            .run();
    } else if (how == QLatin1String("replaced")) {
        // The register on the server put back as it was before the draws:
        // the records deleted and the version record dropped, so that it
        // looks older than them.
        db.exec(QStringLiteral("DELETE FROM draw_record"));
        db.exec(QStringLiteral("DROP TABLE schema_version"));
    } else if (how == QLatin1String("table dropped"))
        db.exec(QStringLiteral("DROP TABLE draw_record"));
    chain.write(db);
    return named;
}

// The lines of stdout, each trimmed.
QStringList linesOf(const QString& out) {
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

} // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void check_data();
    void check();
    void backup_data();
    void backup();
    void restore_data();
    void restore();
    void restoreLosingRecords_data();
    void restoreLosingRecords();
    void importRegister_data();
    void importRegister();
    void verifyDraws_data();
    void verifyDraws();
    void verifyDrawsOfTheSample();
    void onAServer_data();
    void onAServer();
    void transferRoundTrip();
    void transferRefused_data();
    void transferRefused();
    void setupServer();
    void setupServerRefused_data();
    void setupServerRefused();
    void passwordNeverTaken_data();
    void passwordNeverTaken();
    void rekeyRoundTrip();
    void rekeyRefused_data();
    void rekeyRefused();
};

void TestAdmin::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    const QString usage = S("用法：quorva-admin <命令> [选项]");
    QTest::newRow("--help lists every command")
        << QStringList{"--help"} << 0
        << QStringList{usage,
                       "quorva-admin check --db FILE",
                       "quorva-admin backup --db FILE --to COPY",
                       "quorva-admin restore --db FILE --from COPY",
                       "quorva-admin import --db FILE --sheet BOOK [--yes] [--operator NAME]",
                       "quorva-admin verify-draws --db FILE [--project ID]",
                       "quorva-admin rekey --db FILE"};
    QTest::newRow("a command's --help")
        << QStringList{"import", "--help"} << 0
        << QStringList{S("用法：quorva-admin import --db FILE --sheet BOOK [--yes] [--operator NAME]"),
                       "--operator NAME"};
    QTest::newRow("no command") << QStringList{} << 2 << QStringList{S("缺少命令。"), usage};
    QTest::newRow("a wrong command") << QStringList{"verify", "--db", "{db}"} << 2
                                     << QStringList{S("没有命令“verify”。"), usage};
    QTest::newRow("an option missing") << QStringList{"backup", "--db", "{db}"} << 2
                                       << QStringList{S("缺少选项 --to COPY。"), S("用法：quorva-admin backup")};
    QTest::newRow("an option without its value")
        << QStringList{"check", "--db"} << 2 << QStringList{S("选项 --db 后面缺少 FILE。")};
    QTest::newRow("an option the command does not have")
        << QStringList{"check", "--db", "{db}", "--yes"} << 2 << QStringList{S("命令 check 没有选项“yes”。")};
    QTest::newRow("a switch given a value") << QStringList{"import", "--db", "{db}", "--sheet", "{three}", "--yes=no"}
                                            << 2 << QStringList{S("选项 --yes 后面不带值。")};
    QTest::newRow("an argument too many")
        << QStringList{"check", "--db", "{db}", "{db}"} << 2 << QStringList{S("多余的参数：{db}")};
}

// Usage mistakes exit 2 before anything is opened.
void TestAdmin::usage() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    Office office(QStringLiteral("ProSys.mdb"), 3);
    const QByteArray before = fileBytes(office.database);
    const Run run = admin(office.arguments(arguments));
    expectRun(run, exitCode, office.texts(said));
    QCOMPARE(fileBytes(office.database), before);
    QCOMPARE(office.filesBeside(), QStringList{"ProSys.mdb"});
}

void TestAdmin::check_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("key"); // QUORVA_DB_KEY; empty for the default
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("sound") << "sound" << QString() << 0
                           << QStringList{S("专家数据库：{db}"),        S("版本：{version}"),
                                          S("login_pwd 3 行"),          S("expert_msg 300 行"),
                                          S("resource_province 32 行"), S("draw_record"),
                                          S("project_bidder"),          S("login_try"),
                                          S("检查完毕：专家数据库完好。")};
    QTest::newRow("older, to be brought up to date")
        << "older" << QString() << 0
        << QStringList{S("版本：1（程序下次打开它时升级到版本 {version}）"), S("expert_msg 300 行")};
    QTest::newRow("a damaged page") << "damaged" << QString() << 1
                                    << QStringList{S("文件“ProSys.mdb”已损坏（"), S("），不能使用。")};
    QTest::newRow("a table missing") << "no table" << QString() << 1
                                     << QStringList{
                                            S("文件“ProSys.mdb”不是本系统的专家数据库（缺少数据表 login_pwd）。")};
    QTest::newRow("the records' table of its version missing")
        << "no records table" << QString() << 1
        << QStringList{S("文件“ProSys.mdb”不是本系统的专家数据库（缺少数据表 draw_record）。")};
    QTest::newRow("the records' table of version 3 missing")
        << "version 3, no records table" << QString() << 1
        << QStringList{S("版本：3"), S("expert_msg 300 行"), S("project_bidder"), S("draw_record 缺少"),
                       S("文件“ProSys.mdb”不是本系统的专家数据库（缺少数据表 draw_record）。")};
    QTest::newRow("the failed logins' table of version 5 missing")
        << "no login table" << QString() << 1
        << QStringList{S("login_try 缺少"), S("文件“ProSys.mdb”不是本系统的专家数据库（缺少数据表 login_try）。")};
    QTest::newRow("two tables missing")
        << "no records and bidders" << QString() << 1
        << QStringList{S("draw_record 缺少"), S("project_bidder 缺少"),
                       S("文件“ProSys.mdb”不是本系统的专家数据库（缺少数据表 draw_record、project_bidder）。")};
    QTest::newRow("no such file") << "missing" << QString() << 1 << QStringList{S("数据库文件“ProSys.mdb”不存在！")};
    QTest::newRow("another key") << "sound"
                                 << "654321" << 1
                                 << QStringList{
                                        S("数据库文件“ProSys.mdb”无法打开：密码不正确，或者它不是本系统的数据库。")};
}

// The check reads the file and never changes it, an older one included.
void TestAdmin::check() {
    QFETCH(QString, state);
    QFETCH(QString, key);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    Office office;
    office.spoil(state);
    const QByteArray before = fileBytes(office.database);
    QList<QPair<QString, QString>> settings;
    if (!key.isEmpty())
        settings.append({QStringLiteral("QUORVA_DB_KEY"), key});
    const Run run = admin({"check", "--db", office.database}, settings);
    expectRun(run, exitCode, office.texts(said));
    // A file that opens is listed table by table, each missing one named;
    // one that does not is only refused.
    if (exitCode != 0 && !said.join(QString()).contains(QStringLiteral("缺少")))
        QCOMPARE(run.out, QString());
    QCOMPARE(fileBytes(office.database), before);
}

void TestAdmin::backup_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("name"); // of the database
    QTest::addColumn<QString>("target"); // "{copy}" or "{db}"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("taken") << "sound"
                           << "ProSys.mdb"
                           << "{copy}" << 0 << QStringList{S("专家数据库备份成功！\n已备份到：{copy}")};
    QTest::newRow("taken of a database of another name")
        << "sound" << S("办公室专家库.mdb") << "{copy}" << 0 << QStringList{S("已备份到：{copy}")};
    QTest::newRow("of a damaged database")
        << "damaged"
        << "ProSys.mdb"
        << "{copy}" << 1 << QStringList{S("Error: 文件“"), S("已损坏（"), S("），不能使用。 请先关闭专家数据库。")};
    QTest::newRow("onto the database itself")
        << "sound"
        << "ProSys.mdb"
        << "{db}" << 1 << QStringList{S("不能把专家数据库备份到它自己，请换一个文件名或文件夹。")};
    QTest::newRow("no database") << "missing" << S("办公室专家库.mdb") << "{copy}" << 1
                                 << QStringList{S("专家数据库“办公室专家库.mdb”不存在！")};
}

// A backup is a copy that the check passes; a refused one leaves no copy.
void TestAdmin::backup() {
    QFETCH(QString, state);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    Office office(name);
    office.spoil(state);
    const QByteArray before = fileBytes(office.database);
    const Run run = admin(office.arguments({"backup", "--db", "{db}", "--to", target}));
    expectRun(run, exitCode, office.texts(said));
    QCOMPARE(fileBytes(office.database), before);
    if (exitCode != 0) {
        QCOMPARE(QDir(office.elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QVERIFY(sameContent(office.copy(), office.database));
    expectRun(admin({"check", "--db", office.copy()}), 0, {S("expert_msg 300 行"), S("检查完毕：专家数据库完好。")});
}

void TestAdmin::restore_data() {
    QTest::addColumn<QString>("chosen"); // "another" database, a "damaged" copy, the database "itself"
    QTest::addColumn<QString>("state"); // of the database
    QTest::addColumn<QString>("name"); // of the database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("another database") << "another"
                                      << "sound"
                                      << "ProSys.mdb" << 0
                                      << QStringList{S("更新专家库处理完成！\n原来的专家库已保存为：")};
    QTest::newRow("over a damaged database")
        << "another"
        << "damaged" << S("办公室专家库.mdb") << 0 << QStringList{S("更新专家库处理完成！\n原来的专家库已保存为：")};
    QTest::newRow("a damaged copy") << "damaged"
                                    << "sound"
                                    << "ProSys.mdb" << 1
                                    << QStringList{S("所选的文件不能用来更新专家库：\n文件“备份.mdb”已损坏（"),
                                                   S("），不能使用。\n现在的专家库没有改变。")};
    QTest::newRow("a copy without the records' table of its version")
        << "no records table"
        << "sound"
        << "ProSys.mdb" << 1
        << QStringList{S("所选的文件不能用来更新专家库：\n文件“备份.mdb”不是本系统的专家数据库（缺少数据表 draw_record）。"
                         "\n现在的专家库没有改变。")};
    QTest::newRow("the database itself") << "itself"
                                         << "sound" << S("办公室专家库.mdb") << 1
                                         << QStringList{
                                                S("所选的文件就是现在使用的专家库“办公室专家库.mdb”，无需更新。")};
    QTest::newRow("no database") << "another"
                                 << "missing"
                                 << "ProSys.mdb" << 1 << QStringList{S("当前专家数据库“ProSys.mdb”不存在！")};
}

// The replacement takes a checked copy and keeps the old file beside it; a
// refused one changes neither file and leaves nothing beside them.
void TestAdmin::restore() {
    QFETCH(QString, chosen);
    QFETCH(QString, state);
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    Office office(name);
    QString path = office.copy();
    if (chosen == QLatin1String("another")) {
        sample::Builder b(path);
        b.addExpert(S("别的专家"));
        b.finish();
    } else if (chosen == QLatin1String("damaged")) {
        QVERIFY(QFile::copy(office.database, path));
        damageMiddlePage(path);
    } else if (chosen == QLatin1String("no records table")) {
        QVERIFY(QFile::copy(office.database, path));
        data::Database(path, data::databaseKey()).exec(QStringLiteral("DROP TABLE draw_record"));
    } else {
        path = office.database;
    }
    office.spoil(state);
    const QByteArray before = fileBytes(office.database);
    const QByteArray chosenBefore = fileBytes(path);
    const QStringList filesBefore = office.filesBeside();
    QTemporaryDir aside;
    const QString keptBefore = aside.filePath(QStringLiteral("before.mdb"));
    QFile::copy(office.database, keptBefore);

    const Run run = admin({"restore", "--db", office.database, "--from", path});
    expectRun(run, exitCode, office.texts(said));
    QCOMPARE(fileBytes(path), chosenBefore);
    if (exitCode != 0) {
        QCOMPARE(fileBytes(office.database), before);
        QCOMPARE(office.filesBeside(), filesBefore);
        return;
    }
    QVERIFY(sameContent(office.database, path));
    const QStringList kept = QDir(office.app.folder()).entryList({S("ProSys_更新前备份_*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    // A sound database is kept through the engine, a damaged one as it was.
    if (state == QLatin1String("damaged"))
        QCOMPARE(fileBytes(office.app.paths.file(kept.first())), before);
    else
        QVERIFY(sameContent(office.app.paths.file(kept.first()), keptBefore));
    QVERIFY2(run.out.contains(transfer::shownPath(office.app.paths.file(kept.first()))), qPrintable(run.out));
}

void TestAdmin::restoreLosingRecords_data() {
    QTest::addColumn<QString>("copy"); // taken "before" the draws, or "after" them
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("confirmedBy"); // as the anchor log records it; empty: no confirmation line
    const QString lost = S("所选的专家数据库缺少当前数据库中已封存的 6 条抽取记录（编号 000001 至 000006）。"
                           "替换后这些记录将不在数据库中，但其末端已写入锚点文件“{log}”。");
    const QString done = S("更新专家库处理完成！\n原来的专家库已保存为：");
    QTest::newRow("nothing lacking") << "after" << QStringList{} << 0 << QStringList{done} << QString();
    QTest::newRow("records lacking, unconfirmed")
        << "before" << QStringList{} << 1
        << QStringList{lost, S("没有给出 --confirm-by：专家库没有改变。如确实要替换，请用 --confirm-by 加上您的用户名确认。")}
        << QString();
    QTest::newRow("records lacking, confirmed") << "before" << QStringList{"--confirm-by", S("张三")} << 0
                                                << QStringList{lost, done} << S("张三");
    QTest::newRow("a name that would add a line of its own")
        << "before" << QStringList{"--confirm-by", S("张三\n000001 ") + QString(64, QLatin1Char('f'))} << 0
        << QStringList{done} << S("张三 000001 ") + QString(64, QLatin1Char('f'));
    QTest::newRow("an empty name") << "before" << QStringList{"--confirm-by", ""} << 1
                                   << QStringList{lost, S("没有输入用户名确认，专家库没有更新。")} << QString();
}

// A copy that lacks sealed records replaces the database only with a name
// given to --confirm-by, which the anchor log records under the head of the
// replaced chain; the anchors still hold that chain, kept beside the database.
void TestAdmin::restoreLosingRecords() {
    QFETCH(QString, copy);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(QString, confirmedBy);
    Office office(QStringLiteral("ProSys.mdb"), 3, 1);
    const QString log = office.elsewhere.filePath(QStringLiteral("anchors.log"));
    testing::useAnchorLog(log);
    if (copy == QLatin1String("before"))
        transfer::backupDatabase(office.database, data::databaseKey(), office.copy());
    {
        data::DataStore store(data::AppPaths::ofDatabase(office.database));
        store.LoadAll();
        testing::sealDraws(store, 2);
    }
    if (copy == QLatin1String("after"))
        transfer::backupDatabase(office.database, data::databaseKey(), office.copy());
    data::CachedTable records;
    {
        data::Database db(office.database, data::databaseKey());
        records = data::readTable(db, data::tables::drawRecord);
    }
    const draws::ChainHead head = *draws::chainHead(records);
    const QByteArray before = fileBytes(office.database);
    const QByteArray chosenBefore = fileBytes(office.copy());
    const QStringList logBefore = testing::anchorLines(log);
    QTemporaryDir aside;
    const QString keptBefore = aside.filePath(QStringLiteral("before.mdb"));
    QFile::copy(office.database, keptBefore);

    const Run run = admin(QStringList{"restore", "--db", office.database, "--from", office.copy()} + options,
                          {{QStringLiteral("QUORVA_ANCHOR_LOG"), log}});
    for (QString& text : said)
        text.replace(QStringLiteral("{log}"), QDir::toNativeSeparators(log));
    expectRun(run, exitCode, said);
    QCOMPARE(fileBytes(office.copy()), chosenBefore);
    // The head of the chain the restore was to replace, and the name that
    // confirmed it, each on a line of its own.
    const QStringList lines = testing::anchorLines(log);
    QCOMPARE(lines.mid(0, logBefore.size()), logBefore);
    QCOMPARE(lines.size(), logBefore.size() + (confirmedBy.isEmpty() ? 1 : 2));
    QVERIFY(lines.at(logBefore.size()).startsWith(head.id + QLatin1Char(' ') + head.hash + QLatin1Char(' ')));
    if (!confirmedBy.isEmpty())
        QVERIFY2(lines.last().endsWith(S(" 由 %1 确认替换，新数据库缺少 6 条已封存的抽取记录").arg(confirmedBy))
                     && lines.last().startsWith(QStringLiteral("# ")),
                 qPrintable(lines.last()));
    const draws::AnchorList anchors = draws::readAnchors(lines.join(QLatin1Char('\n')));
    QVERIFY(anchors.problems.isEmpty());
    QVERIFY(draws::checkAnchors(records, anchors.anchors).isEmpty());
    if (exitCode != 0) {
        QCOMPARE(fileBytes(office.database), before);
        QCOMPARE(office.filesBeside(), QStringList{"ProSys.mdb"});
        return;
    }
    QVERIFY(sameContent(office.database, office.copy()));
    const QStringList kept = QDir(office.app.folder()).entryList({S("ProSys_更新前备份_*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(sameContent(office.app.paths.file(kept.first()), keptBefore));
}

void TestAdmin::importRegister_data() {
    QTest::addColumn<QString>("state"); // of the database
    QTest::addColumn<QString>("name"); // of the database
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("creator"); // of the imported experts; empty: the file is byte-identical

    const QStringList summary{S("专家数据导入表中有 3 位专家。"),
                              S("上传后，现在专家库中的 300 位专家将全部被它们代替。")};
    const QString kept = S("原有的专家数据没有改变。");
    QTest::newRow("the summary alone") << "sound"
                                       << "ProSys.mdb"
                                       << "three.xlsx" << QStringList{} << 0
                                       << summary + QStringList{S("没有给出 --yes：专家库没有改变。")} << QString();
    QTest::newRow("the summary of an older file, left as it is")
        << "older"
        << "ProSys.mdb"
        << "three.xlsx" << QStringList{} << 0 << summary << QString();
    QTest::newRow("imported") << "sound" << S("办公室专家库.mdb") << "three.xlsx"
                              << QStringList{"--yes", "--operator", S("王主任")} << 0
                              << summary + QStringList{S("上传初始专家数据处理完成！")} << S("王主任");
    QTest::newRow("imported by the login name") << "sound"
                                                << "ProSys.mdb"
                                                << "three.ods" << QStringList{"--yes"} << 0 << summary << kLoginName;
    QTest::newRow("a bad code")
        << "sound"
        << "ProSys.mdb"
        << "badcode.xlsx" << QStringList{"--yes"} << 1
        << QStringList{S("上传初始专家数据操作失败.\n专家数据导入表第 3 行 K 列（职称）的内容“高级工程师”"
                         "不是以两位数字代码开头的，请从该列的下拉列表中选择。\n")
                       + kept}
        << QString();
    QTest::newRow("no expert in the sheet")
        << "sound"
        << "ProSys.mdb"
        << "empty.xlsx" << QStringList{"--yes"} << 1 << QStringList{S("专家数据导入表为空。")} << QString();
    QTest::newRow("into a damaged database")
        << "damaged"
        << "ProSys.mdb"
        << "three.xlsx" << QStringList{"--yes"} << 1 << QStringList{S("文件“ProSys.mdb”已损坏（")} << QString();
    QTest::newRow("the database refuses the writes")
        << "writes fail"
        << "ProSys.mdb"
        << "three.xlsx" << QStringList{"--yes"} << 1
        << summary + QStringList{S("上传初始专家数据操作失败.\n数据库读写失败。\nwrite refused\n") + kept} << QString();
}

// Without --yes the import only tells what it would do; with it the register
// is replaced, or, refused, stays as it was.
void TestAdmin::importRegister() {
    QFETCH(QString, state);
    QFETCH(QString, name);
    QFETCH(QString, sheet);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(QString, creator);
    Office office(name);
    office.spoil(state);
    const QByteArray before = fileBytes(office.database);

    const Run run = admin(QStringList{"import", "--db", office.database, "--sheet", fixture(sheet)} + options,
                          {{QStringLiteral("USER"), kLoginName}, {QStringLiteral("USERNAME"), QString()}});
    expectRun(run, exitCode, office.texts(said));
    if (creator.isEmpty()) {
        QCOMPARE(fileBytes(office.database), before);
        QCOMPARE(office.filesBeside(), QStringList{name});
        return;
    }
    data::DataStore fresh(data::AppPaths::ofDatabase(office.database));
    fresh.LoadAll();
    QCOMPARE(fresh.expertMsg.count(), 3);
    QCOMPARE(fresh.expertMsg.row(0).value(1), S("张伟"));
    QCOMPARE(fresh.expertMsg.row(2).value(1), S("王强"));
    for (qsizetype r = 0; r < 3; ++r)
        QCOMPARE(fresh.expertMsg.row(r).value(29), creator);
    // Only the register changed.
    QCOMPARE(fresh.loginPwd.count(), 3);
}

void TestAdmin::verifyDraws_data() {
    QTest::addColumn<QString>("engine"); // "file" or "server"
    QTest::addColumn<QString>("tampering"); // of the sixteen records of recordDraws()
    QTest::addColumn<QStringList>("options"); // {anchors}: the anchor log the rules wrote
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said"); // {…}: what tamperWith() named
    QTest::addColumn<QStringList>("notSaid");
    // Each tampering on both engines; what only a file can suffer on the file.
    auto both = [](const char* name, const char* tampering, const QStringList& options, int exitCode,
                   const QStringList& said, const QStringList& notSaid) {
        for (const char* engine : {"file", "server"})
            QTest::addRow("%s: %s", engine, name) << QString::fromLatin1(engine) << QString::fromUtf8(tampering)
                                                  << options << exitCode << said << notSaid;
    };
    auto onFile = [](const char* name, const char* tampering, const QStringList& options, int exitCode,
                     const QStringList& said, const QStringList& notSaid) {
        QTest::addRow("file: %s", name) << S("file") << QString::fromUtf8(tampering) << options << exitCode << said
                                        << notSaid;
    };
    const QStringList anchors{"--anchors", "{anchors}"};
    const QString mismatch = S("与核验结果不一致");
    const QString changed = S("记录内容与其散列值不符（记录被修改过）");
    const QString resealed = S("有 %1 个锚点与抽取记录不符：记录链被截断、删改或重新封存过。");

    both("sound", "sound", {}, 0,
         {S("000001  项目0001  抽取承诺  2026-12-13 10:00:00  一致"),
          S("000002  项目0001  随机抽取  2026-12-13 10:00:00  一致"), S("000003  项目0001  确认  "),
          S("000006  项目0002  放弃  "), S("000010  项目0002  删除  "), S("000011  项目0002  递补  "),
          S("000013  项目0001  滚动按停  2026-12-13 10:00:00  一致"), S("000015  项目0001  建项  "),
          S("000016  项目0002  建项  "), S("记录链的末端：000016 "),
          S("共核验 16 条抽取记录、2 个项目的专家名单，不一致 0 条。")},
         {S("不一致："), S("锚点")});
    both("sound, held to the anchors", "sound", anchors, 0,
         {S("共核对 16 个锚点，不符 0 个。"), S("共核验 16 条抽取记录、2 个项目的专家名单，不一致 0 条。")},
         {S("不一致：")});

    // Fields edited in place.
    both("a result reordered", "result", {}, 1,
         {S("000008  项目0002  随机抽取  2026-12-13 10:00:00  不一致：") + changed + S("；按种子重算的结果为 "),
          S("000009  项目0002  确认  "), S("不一致 1 条。"), S("抽取记录 000008 ") + mismatch},
         {});
    both("a result reordered and its record sealed again", "result, sealed again", {}, 1,
         {S("000008  项目0002  随机抽取  2026-12-13 10:00:00  不一致：按种子重算的结果为 "),
          S("000009  项目0002  确认  "), S("不一致：与前一条记录的链接不符（前一条记录被修改或删除过）"),
          S("不一致 2 条。"), S("抽取记录 000008、000009 ") + mismatch},
         {changed});
    both("a chosen expert", "chosen", {}, 1,
         {S("000009  项目0002  确认  "), S("不一致：") + changed + S("；选定的专家 {alternate},"),
          S("不在抽取记录 000008 的结果中"), S("抽取记录 000009 ") + mismatch},
         {});
    both("a time", "time", {}, 1,
         {S("000005  项目0002  随机抽取  2026-12-13 09:30:00  不一致：") + changed, S("不一致 1 条。"),
          S("抽取记录 000005 ") + mismatch},
         {});
    // Sealed again from the record on, an edit that nothing else contradicts
    // is seen only by the anchors kept outside the database.
    both("a time, the chain sealed again, without anchors", "time, resealed", {}, 0,
         {S("000005  项目0002  随机抽取  2026-12-13 09:30:00  一致"), S("不一致 0 条。")}, {S("不一致：")});
    both("a time, the chain sealed again", "time, resealed", anchors, 1,
         {S("锚点 000005 的散列值 "), S("锚点 000016 的散列值 "), S("不符：记录被修改或重新封存过"),
          S("共核对 16 个锚点，不符 12 个。"), resealed.arg(12)},
         {S("锚点 000004 ")});
    both("a candidate taken out of the pool", "pool", {}, 1,
         {S("000002  项目0001  随机抽取  2026-12-13 10:00:00  不一致：") + changed
              + S("；候选名单与其散列值不符（候选名单被修改过）"),
          S("抽取记录 000002 ") + mismatch},
         {});
    both("another seed", "seed", {}, 1,
         {S("000013  项目0001  滚动按停  2026-12-13 10:00:00  不一致：") + changed,
          S("抽取密钥不是由程序种子、候选名单散列值和监督人数值得出的"), S("抽取记录 000013 ") + mismatch},
         {});
    both("a broken link", "link", {}, 1,
         {S("000011  项目0002  递补  "),
          S("不一致：") + changed + S("；与前一条记录的链接不符（前一条记录被修改或删除过）"),
          S("抽取记录 000011 ") + mismatch},
         {});

    // Records deleted. The confirmation and the fill after the draw name it.
    both("a middle record deleted", "middle deleted", {}, 1,
         {S("000009  项目0002  确认  "), S("不一致：与前一条记录 000007 之间缺少记录；与前一条记录的链接不符"),
          S("所指的抽取记录 000008 不存在或不是已显示的抽取"), S("不一致：递补所依据的抽取记录 000008 不存在"),
          S("共核验 15 条抽取记录"), S("抽取记录 000009、000011 ") + mismatch},
         {S("000008  ")});
    // Nothing in the database tells that the chain once went further.
    both("the last record deleted, without anchors", "last deleted", {}, 0,
         {S("记录链的末端：000015 "), S("共核验 15 条抽取记录、2 个项目的专家名单，不一致 0 条。")}, {S("不一致：")});
    both("the last record deleted", "last deleted", anchors, 1,
         {S("锚点 000016 不在抽取记录中：记录链在 000015 处结束，其后的记录被删除了"),
          S("共核对 16 个锚点，不符 1 个。"), resealed.arg(1)},
         {S("锚点 000015 ")});
    both("the last three records deleted", "last three deleted", anchors, 1,
         {S("锚点 000014 不在抽取记录中：记录链在 000013 处结束，其后的记录被删除了"),
          S("锚点 000016 不在抽取记录中：记录链在 000013 处结束"), resealed.arg(3)},
         {S("锚点 000013 ")});
    both("every record deleted", "all deleted", anchors, 1,
         {S("锚点 000001 不在抽取记录中：记录链中已没有任何记录，它们被删除了"),
          S("共核对 16 个锚点，不符 16 个。"), S("共核验 0 条抽取记录"), resealed.arg(16)},
         {});

    // A draw given another seed, key and result, and the chain sealed again:
    // the seed no longer answers the commitment made before the draw; if
    // the commitment is changed too, only the anchors tell.
    both("a draw reseeded", "reseeded", {}, 1,
         {S("000005  项目0002  随机抽取  2026-12-13 10:00:00  不一致：") + changed
              + S("；程序种子与承诺 000004 中的种子散列值不符（种子被更换过）"),
          S("不一致 1 条。"), S("抽取记录 000005 ") + mismatch},
         {});
    both(
        "a draw reseeded and the chain sealed again", "reseeded, resealed", {}, 1,
        {S("000005  项目0002  随机抽取  2026-12-13 10:00:00  不一致：程序种子与承诺 000004 中的种子散列值不符（种子被更换过）"),
         S("000006  项目0002  放弃  "), S("不一致 1 条。"), S("抽取记录 000005 ") + mismatch},
        {changed});
    both("a draw reseeded and the chain sealed again, held to the anchors", "reseeded, resealed", anchors, 1,
         {S("程序种子与承诺 000004 中的种子散列值不符"), S("锚点 000005 的散列值 "),
          S("共核对 16 个锚点，不符 12 个。")},
         {S("锚点 000004 ")});
    both("a draw and its commitment reseeded, the chain sealed again, without anchors", "reseeded, commitment too", {},
         0, {S("000005  项目0002  随机抽取  2026-12-13 10:00:00  一致"), S("不一致 0 条。")}, {S("不一致：")});
    both(
        "a draw and its commitment reseeded, the chain sealed again", "reseeded, commitment too", anchors, 1,
        {S("锚点 000004 的散列值 "), S("锚点 000016 的散列值 "), S("共核对 16 个锚点，不符 13 个。"), resealed.arg(13)},
        {S("锚点 000003 ")});

    // A project's experts held to its records.
    both("an expert of a project changed", "expert changed", {}, 1,
         {S("项目0002 的专家名单  不一致：项目 0002 的专家名单中有专家 {other}，但没有抽取记录"),
          S("项目0002 的专家名单  不一致：项目 0002 记录在案的专家 {linked} 不在项目的专家名单中"),
          S("共核验 16 条抽取记录、2 个项目的专家名单，不一致 2 条。"), S("有 2 处项目的专家名单与抽取记录不符。")},
         {S("项目0001 的专家名单  不一致")});
    both("an expert of a project changed, that project", "expert changed", {"--project", "2"}, 1,
         {S("项目0002 的专家名单  不一致：项目 0002 的专家名单中有专家 {other}，但没有抽取记录"),
          S("项目 0002 记录在案的专家 {linked} 不在项目的专家名单中"),
          S("共核验 9 条抽取记录、1 个项目的专家名单，不一致 2 条。")},
         {S("项目0001")});
    both("a temporary expert joined without a record", "temporary expert joined", {}, 1,
         {S("项目0001 的专家名单  不一致：项目 0001 的专家名单中有专家 {temporary}，但没有抽取记录"),
          S("不一致 1 条。"), S("有 1 处项目的专家名单与抽取记录不符。")},
         {S("项目0002 的专家名单  不一致")});

    // The database put back as it was before the draws: only the anchors
    // tell what it lacks.
    both("replaced by a register without the records", "replaced", anchors, 1,
         {S("锚点 000001 不在抽取记录中：记录链中已没有任何记录，它们被删除了"),
          S("共核对 16 个锚点，不符 16 个。"), S("共核验 0 条抽取记录"), resealed.arg(16)},
         {});
    onFile("replaced by a file older than the records", "older", anchors, 1,
           {S("锚点 000016 不在抽取记录中：记录链中已没有任何记录"), resealed.arg(16)}, {});
    onFile("an older file, left as it is", "older", {}, 0,
           {S("共核验 0 条抽取记录、0 个项目的专家名单，不一致 0 条。")}, {});

    // One project's records and experts.
    onFile("one project", "sound", {"--project", "2"}, 0,
           {S("000004  项目0002"), S("000011  项目0002"), S("000016  项目0002"), S("项目0002 的专家名单  一致"),
            S("共核验 9 条抽取记录、1 个项目的专家名单，不一致 0 条。")},
           {S("项目0001")});
    onFile("one project, a record of another changed", "pool", {"--project", "0002"}, 0,
           {S("共核验 9 条抽取记录、1 个项目的专家名单，不一致 0 条。")}, {S("项目0001"), S("不一致：")});
    onFile("one project, whose record follows a deleted one", "middle deleted", {"--project", "0002"}, 1,
           {S("000009  项目0002  确认  "), S("与前一条记录 000007 之间缺少记录"),
            S("共核验 8 条抽取记录、1 个项目的专家名单，不一致 2 条。")},
           {S("项目0001")});
    onFile("a project without records", "sound", {"--project", "9"}, 0,
           {S("没有项目 0009 的抽取记录。"), S("共核验 0 条抽取记录、0 个项目的专家名单，不一致 0 条。")},
           {S("项目0")});

    // What stops the check.
    onFile("no such file", "missing", {}, 1, {S("数据库文件“ProSys.mdb”不存在！")}, {S("共核验")});
    onFile("the records' table dropped", "table dropped", {}, 1,
           {S("文件“ProSys.mdb”不是本系统的专家数据库（缺少数据表 draw_record）。")}, {S("共核验")});
    onFile("a project that is not a number", "sound", {"--project", S("三")}, 2,
           {S("选项 --project 后面应是项目编号（数字），而不是“三”。"),
            S("用法：quorva-admin verify-draws --db FILE [--project ID]")},
           {S("共核验")});
    onFile("a project number with a sign", "sound", {"--project", "-2"}, 2, {S("而不是“-2”。")}, {});
    onFile("an option the command does not have", "sound", {"--yes"}, 2, {S("命令 verify-draws 没有选项“yes”。")},
           {S("共核验")});
}

// The check prints a line per record asked for and never changes the
// database; any record, project or anchor that does not agree makes it exit 1.
void TestAdmin::verifyDraws() {
    QFETCH(QString, engine);
    QFETCH(QString, tampering);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(QStringList, notSaid);
    PgCluster* cluster = nullptr;
    if (engine == QLatin1String("server")) {
        QUORVA_NEED_SERVER(started);
        cluster = started;
    }
    DrawOffice office(engine, cluster);
    {
        std::unique_ptr<data::DataStore> store = office.store();
        recordDraws(*store);
    }
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(testing::anchorLines(office.anchors).size(), 16);
    const QHash<QString, QString> named = tamperWith(office, tampering);
    if (QTest::currentTestFailed())
        return;
    for (QString& text : said)
        for (auto it = named.begin(); it != named.end(); ++it)
            text.replace(it.key(), it.value());
    for (QString& option : options)
        option.replace(QStringLiteral("{anchors}"), office.anchors);
    const QString before = tampering == QLatin1String("missing") ? QString() : office.state();
    const QStringList filesBefore = office.office.filesBeside();
    const Run run = admin(QStringList{"verify-draws", "--db", office.location()} + options);
    expectRun(run, exitCode, said);
    for (const QString& text : notSaid)
        QVERIFY2(!run.out.contains(text) && !run.err.contains(text),
                 qPrintable(text + QStringLiteral("\nin\n") + run.out));
    if (tampering != QLatin1String("missing"))
        QCOMPARE(office.state(), before);
    QCOMPARE(office.office.filesBeside(), filesBefore);
    if (exitCode == 2 || run.out.isEmpty())
        return;
    // One line per record shown, then the count.
    const QStringList lines = linesOf(run.out);
    QVERIFY(!lines.isEmpty());
    const qsizetype shown = lines.filter(QRegularExpression(QStringLiteral("^\\d{6}  "))).size();
    QVERIFY2(lines.last().startsWith(S("共核验 %1 条抽取记录").arg(shown)), qPrintable(run.out));
}

void TestAdmin::verifyDrawsOfTheSample() {
    // The demo database, as quorva-sample writes it, checks out record by
    // record and against the anchor log it keeps beside the database.
    QTemporaryDir folder;
    QProcess sample;
    sample.setProcessEnvironment(sampleEnvironment());
    sample.start(QStringLiteral(SAMPLE_PROGRAM), {"--out", folder.path(), "--experts", "400", "--projects", "16",
                                                  "--seed", "3", "--password", "demo123"});
    QVERIFY(sample.waitForFinished(120000));
    QCOMPARE(sample.exitCode(), 0);
    const QString database = data::AppPaths(folder.path()).database();
    qsizetype records = 0;
    {
        data::Database db(database, data::databaseKey());
        records = data::rowCount(db, data::tables::drawRecord);
    }
    QVERIFY(records > 10);
    const Run run = admin({"verify-draws", "--db", database});
    expectRun(run, 0, {S("共核验 %1 条抽取记录").arg(records), S("不一致 0 条。")});
    const QStringList lines = linesOf(run.out);
    const QStringList recordLines = lines.filter(QRegularExpression(QStringLiteral("^\\d{6}  ")));
    QCOMPARE(recordLines.size(), records);
    for (const QString& kind :
         {S("抽取承诺"), S("随机抽取"), S("滚动按停"), S("确认"), S("手工抽取"), S("删除"), S("递补"), S("建项")})
        QVERIFY2(!recordLines.filter(S("  %1  ").arg(kind)).isEmpty(), qPrintable(kind));
    QCOMPARE(recordLines.filter(S("  一致")).size(), records);

    const QString log = database + QStringLiteral(".anchors");
    QVERIFY2(QFile::exists(log), qPrintable(QDir(folder.path()).entryList().join(QLatin1Char(' '))));
    const Run held = admin({"verify-draws", "--db", database, "--anchors", log});
    expectRun(held, 0, {S("共核对 %1 个锚点，不符 0 个。").arg(testing::anchorLines(log).size()), S("不一致 0 条。")});
}

// ---- a register on a PostgreSQL server ------------------------------------------

namespace {

// A database on the test cluster filled by quorva-sample --db-url; its
// anchor log in a folder of the test program's own, not the user's.
QString sampleOnServer(PgCluster* cluster) {
    static QTemporaryDir logs;
    const QString url = cluster->freshDatabase();
    QProcess sample;
    sample.setProcessEnvironment(sampleEnvironment(logs.filePath(QStringLiteral("sample.anchors"))));
    sample.start(QStringLiteral(SAMPLE_PROGRAM),
                 {"--db-url", url, "--experts", "60", "--projects", "8", "--seed", "4", "--password", "demo123"});
    if (!sample.waitForFinished(120000) || sample.exitCode() != 0)
        qWarning() << sample.readAllStandardError();
    return url;
}

std::vector<data::TableDigest> digestsOf(const QString& fileOrUrl, bool server) {
    data::Database db = server ? data::Database::server(fileOrUrl) : data::Database(fileOrUrl, data::databaseKey());
    return data::digestOf(db);
}

QString summaryOf(const std::vector<data::TableDigest>& digests) {
    qsizetype rows = 0;
    for (const data::TableDigest& d : digests)
        rows += d.rows;
    return S("转移完成：%1 张数据表，共 %2 行，散列值一致。").arg(digests.size()).arg(rows);
}

} // namespace

void TestAdmin::onAServer_data() {
    QTest::addColumn<QStringList>("arguments"); // {url} the server, {copy} a file beside the office
    QTest::addColumn<QStringList>("said");
    QTest::newRow("check") << QStringList{"check", "--db", "{url}"}
                           << QStringList{S("专家数据库：{label}"), S("版本：{version}"), S("login_pwd 3 行"),
                                          S("expert_msg 60 行"), S("检查完毕：专家数据库完好。")};
    QTest::newRow("verify-draws") << QStringList{"verify-draws", "--db", "{url}"}
                                  << QStringList{S("不一致 0 条。"), S("随机抽取")};
    QTest::newRow("verify-draws of a project")
        << QStringList{"verify-draws", "--db", "{url}", "--project", "1"} << QStringList{S("项目0001")};
    QTest::newRow("backup") << QStringList{"backup", "--db", "{url}", "--to", "{copy}"}
                            << QStringList{S("专家数据库备份成功！"), S("已备份到：{copy}")};
}

// Every command reads the register on the server as it reads the file; a
// backup is a sound file holding exactly the server's rows.
void TestAdmin::onAServer() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, said);
    QUORVA_NEED_SERVER(cluster);
    const QString url = sampleOnServer(cluster);
    const auto before = digestsOf(url, true);
    Office office(QStringLiteral("ProSys.mdb"), 0);
    for (QString& a : arguments)
        a.replace(QStringLiteral("{url}"), url);
    for (QString& t : said)
        t.replace(QStringLiteral("{label}"), data::serverLabel(url));
    const Run run = admin(office.arguments(arguments));
    expectRun(run, 0, office.texts(said));
    QVERIFY(digestsOf(url, true) == before);
    if (arguments.first() == QLatin1String("backup")) {
        QVERIFY(run.out.contains(S("专家数据库备份成功！")));
        expectRun(admin({"check", "--db", office.copy()}), 0, {S("检查完毕：专家数据库完好。")});
        QVERIFY(digestsOf(office.copy(), false) == before);
    }
}

// The file goes to an empty server and comes back as a new file with the
// same rows in every table.
void TestAdmin::transferRoundTrip() {
    QUORVA_NEED_SERVER(cluster);
    Office office(QStringLiteral("ProSys.mdb"), 50, 3);
    testing::useAnchorLog(office.app.paths.file(QStringLiteral("anchors.log")));
    {
        data::DataStore store(data::AppPaths::ofDatabase(office.database));
        store.LoadAll();
        recordDraws(store);
    }
    if (QTest::currentTestFailed())
        return;
    const auto original = digestsOf(office.database, false);
    const QString url = cluster->freshDatabase();
    const Run there = admin({"transfer", "--from", office.database, "--to", url});
    expectRun(there, 0, {S("expert_msg"), S("draw_record"), summaryOf(original)});
    QCOMPARE(linesOf(there.out).filter(S("一致")).size(), qsizetype(original.size()) + 1);
    QVERIFY(digestsOf(url, true) == original);

    const QString back = office.elsewhere.filePath(S("回来.mdb"));
    expectRun(admin({"transfer", "--from", url, "--to", back}), 0, {summaryOf(original)});
    QVERIFY(digestsOf(back, false) == original);
    data::Database a(office.database, data::databaseKey());
    data::Database b(back, data::databaseKey());
    for (const data::TableDef* t : data::tables::all())
        QCOMPARE(data::readTable(b, *t).row(0), data::readTable(a, *t).row(0));
    QCOMPARE(data::readTable(b, data::tables::drawRecord).count(), 16);
    QCOMPARE(QDir(office.elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{S("回来.mdb")});
}

namespace {
// Every table's rows and digest on the server.
std::vector<data::TableDigest> keptRows(const QString& url) {
    data::Database db = data::Database::server(url);
    return data::digestOf(db);
}

// A shared register as the previous version left it: moved to the server
// with its accounts' password hashes and its sealed records, no roles.
QString previousSharedRegister(PgCluster* cluster, Office& office) {
    testing::useAnchorLog(office.app.paths.file(QStringLiteral("anchors.log")));
    {
        data::DataStore store(data::AppPaths::ofDatabase(office.database));
        store.LoadAll();
        recordDraws(store);
    }
    const QString url = cluster->freshDatabase();
    expectRun(admin({"transfer", "--from", office.database, "--to", url}), 0, {});
    return url;
}
} // namespace

// The owner sets an existing shared register up: every row is kept, every
// record verified, the accounts become login roles, the administrator named
// logs in with the password typed; run again, it changes nothing.
void TestAdmin::setupServer() {
    QUORVA_NEED_SERVER(cluster);
    Office office(QStringLiteral("ProSys.mdb"), 50, 3);
    const QString url = previousSharedRegister(cluster, office);
    if (QTest::currentTestFailed())
        return;
    const auto before = keptRows(url);
    const QByteArray typed = "管理员的新密码\n管理员的新密码\n";
    for (int run = 0; run < 2; ++run) {
        const Run setUp = run == 0 ? admin({"setup-server", "--db", url, "--admin", "admin"}, {}, typed)
                                   : admin({"setup-server", "--db", url});
        expectRun(setUp, 0,
                  {S("抽取记录共 16 条，核验不一致 0 条。"), S("只能追加"),
                   S("账户（服务器上的登录角色）：admin（管理员）、pm（项目经理）、leader（公司领导）")});
        QVERIFY(keptRows(url) == before);
    }
    data::Database asAdmin = data::Database::server(url, {S("admin"), S("管理员的新密码")});
    QCOMPARE(data::server::whoAmI(asAdmin).role, 0);
    QVERIFY_THROWS_EXCEPTION(data::DbError, data::Database::server(url, {S("admin"), TestApp::kPassword}));
    expectRun(admin({"verify-draws", "--db", url}), 0, {S("不一致 0 条。")});
}

void TestAdmin::setupServerRefused_data() {
    QTest::addColumn<QStringList>("arguments"); // {url} the server
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("said");
    QTest::newRow("a file") << QStringList{"setup-server", "--db", "{file}"} << QByteArray()
                            << S("setup-server 只用于数据库服务器");
    QTest::newRow("not an administrator") << QStringList{"setup-server", "--db", "{url}", "--admin", "pm"}
                                          << QByteArray("密码一\n密码一\n") << S("“pm”不是专家库中的管理员账户");
    QTest::newRow("passwords differ") << QStringList{"setup-server", "--db", "{url}", "--admin", "admin"}
                                      << QByteArray("密码一\n密码二\n") << S("两次输入的管理员 admin 的密码不一致");
    QTest::newRow("no password") << QStringList{"setup-server", "--db", "{url}", "--admin", "admin"} << QByteArray()
                                 << S("没有输入管理员 admin 的密码");
    QTest::newRow("an empty database without --admin") << QStringList{"setup-server", "--db", "{empty}"}
                                                       << QByteArray() << S("请用 --admin 指定第一个管理员");
}

// A refused set-up says why and leaves the register as it was.
void TestAdmin::setupServerRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, typed);
    QFETCH(QString, said);
    QUORVA_NEED_SERVER(cluster);
    Office office(QStringLiteral("ProSys.mdb"), 20, 3);
    const QString url = previousSharedRegister(cluster, office);
    const QString empty = cluster->freshDatabase();
    const auto before = keptRows(url);
    for (QString& a : arguments)
        a.replace(S("{url}"), url).replace(S("{empty}"), empty).replace(S("{file}"), office.database);
    expectRun(admin(arguments, {}, typed), 1, {said});
    QVERIFY(keptRows(url) == before);
    QVERIFY(data::serverIsEmpty(empty));
    data::Database owner = data::Database::server(url);
    data::Statement setUp = owner.prepare(S("SELECT count(*) FROM information_schema.tables WHERE table_name = ?"));
    QVERIFY(setUp.bind(1, S("server_setup")).step());
    QCOMPARE(setUp.text(0), S("0"));
}

void TestAdmin::transferRefused_data() {
    QTest::addColumn<QString>("from"); // "file", "server", "broken server" (a column renamed)
    QTest::addColumn<QString>("to"); // "new file", "file", "server", "empty server"
    QTest::addColumn<QString>("told");
    QTest::newRow("a server holding a register")
        << "file"
        << "server" << S("不是空的：专家数据库只能转移到空的数据库中，它没有改变。");
    QTest::newRow("an existing file") << "server"
                                      << "file" << S("已经存在：专家数据库只能转移到新的文件中。");
    QTest::newRow("a source that fails half way") << "broken server"
                                                  << "new file" << S("Bidders");
    QTest::newRow("a damaged source file") << "damaged file"
                                           << "empty server" << S("已损坏");
}

// A refused or failed transfer leaves the target as it was: no file behind,
// nothing on the server.
void TestAdmin::transferRefused() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, told);
    QUORVA_NEED_SERVER(cluster);
    Office office(QStringLiteral("ProSys.mdb"), 300);
    const QString url = sampleOnServer(cluster);
    if (from == QLatin1String("broken server"))
        data::Database::server(url).exec(
            QStringLiteral("ALTER TABLE project_bidder RENAME COLUMN \"Bidders\" TO \"Other\""));
    if (from == QLatin1String("damaged file"))
        office.spoil(QStringLiteral("damaged"));
    const QString empty = cluster->freshDatabase();
    const QString source = from.endsWith(QLatin1String("file")) ? office.database : url;
    const QString target = to == QLatin1String("server")         ? url
                           : to == QLatin1String("empty server") ? empty
                           : to == QLatin1String("file")         ? office.database
                                                                 : office.copy();
    const QByteArray fileBefore = fileBytes(office.database);
    const auto serverBefore =
        from == QLatin1String("broken server") ? decltype(digestsOf(url, true)){} : digestsOf(url, true);
    const Run run = admin({"transfer", "--from", source, "--to", target});
    expectRun(run, 1, {told});
    QCOMPARE(fileBytes(office.database), fileBefore);
    if (from != QLatin1String("broken server"))
        QVERIFY(digestsOf(url, true) == serverBefore);
    QVERIFY(data::serverIsEmpty(empty));
    QCOMPARE(QDir(office.elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(office.filesBeside(), QStringList{"ProSys.mdb"});
}

void TestAdmin::passwordNeverTaken_data() {
    QTest::addColumn<QStringList>("arguments"); // {pw} a connection string holding a password
    QTest::newRow("check") << QStringList{"check", "--db", "{pw}"};
    QTest::newRow("backup") << QStringList{"backup", "--db", "{pw}", "--to", "{copy}"};
    QTest::newRow("restore") << QStringList{"restore", "--db", "{pw}", "--from", "{db}"};
    QTest::newRow("verify-draws") << QStringList{"verify-draws", "--db", "{pw}"};
    QTest::newRow("transfer to") << QStringList{"transfer", "--from", "{db}", "--to", "{pw}"};
    QTest::newRow("transfer from, as a URI") << QStringList{"transfer", "--from", "{uri}", "--to", "{copy}"};
    QTest::newRow("rekey") << QStringList{"rekey", "--db", "{pw}"};
}

// A connection string holding a password is refused before anything is
// opened, and the password is never repeated.
void TestAdmin::passwordNeverTaken() {
    QFETCH(QStringList, arguments);
    QUORVA_NEED_SERVER(cluster);
    const QString url = cluster->freshDatabase();
    Office office(QStringLiteral("ProSys.mdb"), 3);
    const QByteArray before = fileBytes(office.database);
    const QString secret = QStringLiteral("Geheim-4711");
    for (QString& a : arguments)
        a.replace(QStringLiteral("{pw}"), url + QStringLiteral(" password=") + secret)
            .replace(QStringLiteral("{uri}"), QStringLiteral("postgresql://quorva:%1@localhost/quorva").arg(secret));
    const Run run = admin(office.arguments(arguments));
    expectRun(run, 1, {S("连接字符串中不能含有密码，请把密码写在 PostgreSQL 的密码文件（~/.pgpass）中。")});
    QVERIFY(!(run.out + run.err).contains(secret));
    QCOMPARE(fileBytes(office.database), before);
    QVERIFY(data::serverIsEmpty(url));
    QCOMPARE(QDir(office.elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// ---- rekey --------------------------------------------------------------------

namespace {

// The new key typed twice, as the terminal would pass the lines on.
QByteArray typedTwice(const QString& key) { return (key + QLatin1Char('\n') + key + QLatin1Char('\n')).toLocal8Bit(); }

// Whether the file opens with `key`.
bool opensWith(const QString& path, const QString& key) {
    try {
        data::Database db(path, key);
        return true;
    } catch (const data::DbError& e) {
        if (e.reason() != data::DbError::Reason::FileUnusable)
            throw;
    }
    return false;
}

std::vector<data::TableDigest> digestsUnder(const QString& path, const QString& key) {
    data::Database db(path, key);
    return data::digestOf(db);
}

} // namespace

// The file goes under the new key with every row kept, the old file stays
// beside it under the old key, and the next run takes its key from the
// setting again; no key is ever printed.
void TestAdmin::rekeyRoundTrip() {
    Office office(QStringLiteral("ProSys.mdb"), 300, 2);
    const QString oldKey = data::databaseKey();
    const auto original = digestsUnder(office.database, oldKey);
    const QString newKey = S("新的 密钥-0915");

    const Run run = admin({"rekey", "--db", office.database}, {}, typedTwice(newKey));
    expectRun(run, 0,
              {S("更换密钥完成：专家数据库 %1 已换成新的密钥").arg(transfer::shownPath(office.database)),
               S("请在每一台工作站上把设置 QUORVA_DB_KEY 改为新的密钥")});
    QVERIFY(!(run.out + run.err).contains(newKey));
    QVERIFY(!(run.out + run.err).contains(oldKey));

    QVERIFY(!opensWith(office.database, oldKey));
    QVERIFY(digestsUnder(office.database, newKey) == original);
    // The file as it was, named in the output, under the old key.
    const QRegularExpressionMatch kept = QRegularExpression(S("原来的文件保存为：(.+)（仍用原来的密钥")).match(run.out);
    QVERIFY2(kept.hasMatch(), qPrintable(run.out));
    const QString keptAs = QDir::fromNativeSeparators(kept.captured(1));
    QCOMPARE(QFileInfo(keptAs).absolutePath(), QFileInfo(office.database).absolutePath());
    QVERIFY(QFileInfo(keptAs).fileName().startsWith(S("ProSys_旧密钥_")));
    QVERIFY(!opensWith(keptAs, newKey));
    QVERIFY(digestsUnder(keptAs, oldKey) == original);
    QCOMPARE(office.filesBeside(), (QStringList{QStringLiteral("ProSys.mdb"), QFileInfo(keptAs).fileName()}));

    const QList<QPair<QString, QString>> underNewKey{{QStringLiteral("QUORVA_DB_KEY"), newKey}};
    expectRun(admin({"check", "--db", office.database}, underNewKey), 0,
              {S("expert_msg 300 行"), S("检查完毕：专家数据库完好。")});
    expectRun(admin({"check", "--db", office.database}), 1, {S("密码不正确")});

    // Once more, from the key in the setting to a third one.
    const Run again = admin({"rekey", "--db", office.database}, underNewKey, typedTwice(S("third")));
    expectRun(again, 0, {S("更换密钥完成")});
    QVERIFY(!opensWith(office.database, newKey));
    QVERIFY(digestsUnder(office.database, S("third")) == original);
    QCOMPARE(office.filesBeside().size(), 3);
}

void TestAdmin::rekeyRefused_data() {
    QTest::addColumn<QString>("state"); // as Office::spoil names it
    QTest::addColumn<QString>("key"); // QUORVA_DB_KEY, the file's key; empty for the default
    QTest::addColumn<QString>("db"); // {db}, or a server
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    const QString unchanged = S("：专家库没有改变。");
    QTest::newRow("an empty key") << "sound" << QString() << "{db}" << "\n\n"
                                  << S("没有输入新的密钥") + unchanged;
    QTest::newRow("nothing typed") << "sound" << QString() << "{db}" << QString()
                                   << S("没有输入新的密钥") + unchanged;
    QTest::newRow("two different keys") << "sound" << QString() << "{db}" << "geheim-1\ngeheim-2\n"
                                        << S("两次输入的新的密钥不一致") + unchanged;
    QTest::newRow("typed once") << "sound" << QString() << "{db}" << "geheim-1\n"
                                << S("两次输入的新的密钥不一致") + unchanged;
    QTest::newRow("the default key again") << "sound" << QString() << "{db}" << "142729\n142729\n"
                                           << S("新的密钥与现在的密钥相同") + unchanged;
    QTest::newRow("its own key again") << "sound"
                                       << "k-now"
                                       << "{db}"
                                       << "k-now\nk-now\n" << S("新的密钥与现在的密钥相同") + unchanged;
    QTest::newRow("back to the default key") << "sound"
                                             << "k-now"
                                             << "{db}"
                                             << "142729\n142729\n" << S("新的密钥不能是公开的默认密钥") + unchanged;
    QTest::newRow("the setting's key does not open it")
        << "sound"
        << "654321"
        << "{db}"
        << "geheim-1\ngeheim-1\n" << S("数据库文件“ProSys.mdb”无法打开：密码不正确，或者它不是本系统的数据库。");
    QTest::newRow("a damaged file") << "damaged" << QString() << "{db}" << "geheim-1\ngeheim-1\n"
                                    << S("文件“ProSys.mdb”已损坏（");
    QTest::newRow("a server") << "sound" << QString() << "service=quorva" << "geheim-1\ngeheim-1\n"
                              << S("服务器上的专家数据库没有密钥，由 PostgreSQL 的用户和密码保护：rekey 只用于数据库文件。");
}

// A refused rekey leaves the file byte for byte as it was, with nothing
// beside it, and never repeats a key.
void TestAdmin::rekeyRefused() {
    QFETCH(QString, state);
    QFETCH(QString, key);
    QFETCH(QString, db);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    Office office(QStringLiteral("ProSys.mdb"), 300);
    office.spoil(state);
    QList<QPair<QString, QString>> settings;
    if (!key.isEmpty()) {
        settings.append({QStringLiteral("QUORVA_DB_KEY"), key});
        if (key != QLatin1String("654321")) { // a file under a key of its own
            QFile::remove(data::rekeyDatabaseFile(office.database, data::databaseKey(), key).keptAs);
            QVERIFY(opensWith(office.database, key));
        }
    }
    const QByteArray before = fileBytes(office.database);
    const Run run = admin(office.arguments({"rekey", "--db", db}), settings, typed.toLocal8Bit());
    expectRun(run, 1, {said});
    QCOMPARE(run.out, QString());
    QCOMPARE(fileBytes(office.database), before);
    QCOMPARE(office.filesBeside(), QStringList{"ProSys.mdb"});
    for (const QString& line : typed.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY(!run.err.contains(line));
}

QTEST_MAIN(TestAdmin)
#include "test_admin.moc"
