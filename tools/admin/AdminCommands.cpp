#include "AdminCommands.h"

#include "SecretInput.h"

#include "data/DataStore.h"
#include "data/Integrity.h"
#include "data/Migrations.h"
#include "data/NewDatabase.h"
#include "data/Rekey.h"
#include "data/RegisterCopy.h"
#include "data/ServerRoles.h"
#include "data/ServerUrl.h"
#include "draws/rules/AnchorLog.h"
#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRules.h"
#include "rules/DbMessages.h"
#include "transfer/rules/DatabaseFile.h"
#include "transfer/rules/TransferFiles.h"
#include "transfer/rules/TransferRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace admin {

namespace {

// The name of the user running the program, as the system gives it: the
// operator of an import unless --operator names one.
QString loginName() {
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
#ifdef Q_OS_UNIX
    if (const passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return QString();
}

const Option kDatabase{QStringLiteral("db"), QStringLiteral("FILE"),
                       QStringLiteral("专家数据库：文件（ProSys.mdb），或 PostgreSQL 服务器的连接字符串或服务名"),
                       true};

// Where a --db, --from or --to value points: a database file, or a server
// by its connection string or service.
struct Location {
    QString value;
    bool server = false;
    // How the messages name it: the file's path, or the server's label (never a password).
    QString shown() const { return server ? data::serverLabel(value) : transfer::shownPath(value); }
};

// An existing file is a file; otherwise a value holding "=" or starting with
// "postgres" is a server's connection string or service ("service=quorva",
// "postgresql://host/db", "host=... dbname=..."); anything else is a file.
Location locationOf(const QString& value) {
    if (QFileInfo::exists(value))
        return {value, false};
    return {value, value.contains(QLatin1Char('=')) || value.startsWith(QLatin1String("postgres"))};
}

// Why the server's connection string cannot be used, as the tool says it; the
// value itself is never repeated, since it may hold a password.
QString serverRefusal(const Location& location) {
    if (!location.server)
        return {};
    if (data::serverUrlHasPassword(location.value))
        return QStringLiteral("连接字符串中不能含有密码，请把密码写在 PostgreSQL 的密码文件（~/.pgpass）中。");
    const QString problem = data::serverUrlProblem(location.value);
    if (!problem.isEmpty())
        return QStringLiteral("连接字符串无法识别：%1").arg(problem);
    return {};
}

// The location of an option's value; nothing, after saying why, when it is
// a connection string that cannot be used.
std::optional<Location> locationOption(const QCommandLineParser& args, const QString& option) {
    const Location location = locationOf(args.value(option));
    const QString refusal = serverRefusal(location);
    if (refusal.isEmpty())
        return location;
    complain(refusal);
    return std::nullopt;
}

// The store of a database: a file with its folder, or a server, whose
// replaced register is kept in the current folder.
data::DataStore storeOf(const Location& location) {
    if (location.server)
        return data::DataStore(data::AppPaths(QDir::currentPath()), data::databaseKey(), location.value);
    return data::DataStore(data::AppPaths::ofDatabase(location.value));
}

// The engine's words for a server that failed, on the lines after its message.
QString serverFailure(const data::DbError& e) {
    const QString detail = rules::describeDetail(e);
    return detail.isEmpty() ? rules::describe(e) : rules::describe(e) + QLatin1Char('\n') + detail.trimmed();
}

// What the sound database at `location` holds; nothing, after saying why,
// when it is not sound. With `lacking`, one that lacks tables of its version
// is told in the contents (DatabaseContents::refusal) instead.
std::optional<transfer::DatabaseContents> inspected(const Location& location, bool lacking = false) {
    try {
        transfer::DatabaseContents contents = location.server
                                                  ? transfer::inspectServer(location.value)
                                                  : transfer::inspectDatabaseFile(location.value, data::databaseKey());
        if (lacking || contents.refusal.isEmpty())
            return contents;
        complain(contents.refusal);
    } catch (const transfer::FileError& e) {
        complain(e.message());
    } catch (const data::DbError& e) {
        complain(serverFailure(e));
    }
    return std::nullopt;
}

// ---- check ------------------------------------------------------------------

int check(const QCommandLineParser& args) {
    const std::optional<Location> database = locationOption(args, kDatabase.name);
    if (!database)
        return kRefused;
    const std::optional<transfer::DatabaseContents> contents = inspected(*database, true);
    if (!contents)
        return kRefused;
    say(QStringLiteral("专家数据库：%1").arg(database->shown()));
    const int newest = data::newestVersion();
    say(contents->version < newest
            ? QStringLiteral("版本：%1（程序下次打开它时升级到版本 %2）").arg(contents->version).arg(newest)
            : QStringLiteral("版本：%1").arg(contents->version));
    // Every table of its version, each with its rows, or that it is missing.
    say(QStringLiteral("数据表："));
    qsizetype width = 0;
    for (const auto& [table, rows] : contents->rows)
        width = std::max(width, table.size());
    for (const QString& table : contents->missing)
        width = std::max(width, table.size());
    for (const auto& [table, rows] : contents->rows)
        say(QStringLiteral("  %1 %2 行").arg(table.leftJustified(width + 2)).arg(rows, 8));
    for (const QString& table : contents->missing)
        say(QStringLiteral("  %1 缺少").arg(table.leftJustified(width + 2)));
    if (!contents->refusal.isEmpty()) {
        complain(contents->refusal);
        return kRefused;
    }
    say(QStringLiteral("检查完毕：专家数据库完好。"));
    return kDone;
}

// ---- backup and restore -----------------------------------------------------

int backup(const QCommandLineParser& args) {
    const std::optional<Location> database = locationOption(args, kDatabase.name);
    if (!database)
        return kRefused;
    const data::DataStore store = storeOf(*database);
    const QString target = args.value(QStringLiteral("to"));
    return report(
        inTurn({[&] { return transfer::checkBackup(store); }, [&] { return transfer::backupTo(store, target); }}));
}

const QString kConfirmBy = QStringLiteral("confirm-by");

int restore(const QCommandLineParser& args) {
    const std::optional<Location> database = locationOption(args, kDatabase.name);
    if (!database)
        return kRefused;
    data::DataStore store = storeOf(*database);
    const QString chosen = args.value(QStringLiteral("from"));
    const rules::Outcome usable = inTurn({[&] { return transfer::checkReplacement(store); },
                                          [&] { return transfer::checkReplacementFile(store, chosen); }});
    if (!usable.ok())
        return report(usable);
    // The current chain's head goes to the anchor log; records the copy
    // lacks are given up only when someone names himself with --confirm-by.
    rules::Result<transfer::RecordLoss> prepared = transfer::prepareReplacement(store, chosen);
    if (!prepared.ok())
        return report(prepared.outcome());
    transfer::RecordLoss loss = prepared.value();
    if (loss.missing > 0) {
        say(transfer::lossText(loss));
        if (!args.isSet(kConfirmBy)) {
            complain(QStringLiteral("没有给出 --confirm-by：专家库没有改变。如确实要替换，请用 --confirm-by 加上您的用户名确认。"));
            return kRefused;
        }
        const QString name = args.value(kConfirmBy);
        const rules::Outcome confirmed = transfer::confirmLoss(loss, name, {name});
        if (!confirmed.ok())
            return report(confirmed);
    }
    return report(transfer::replaceWith(store, chosen, loss));
}

// ---- import -----------------------------------------------------------------

// A copy of the database as a file at `copy`: of the file, or of the
// register on the server, read in one snapshot.
bool copyOf(const Location& database, const QString& copy) {
    if (!database.server)
        return QFile::copy(database.value, copy);
    try {
        transfer::transferRegister(database.value, true, copy, false, data::databaseKey());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// What an import does to the register, as the command prints it before it
// imports (or, without --yes, instead). More counts from the import rule
// (experts updated, added, kept, removed) join here as members and lines.
int importRegister(const QCommandLineParser& args) {
    // The register is only written into a sound file; the check also counts
    // the experts the import replaces, without changing the file.
    const std::optional<Location> database = locationOption(args, kDatabase.name);
    if (!database)
        return kRefused;
    const std::optional<transfer::DatabaseContents> contents = inspected(*database);
    if (!contents)
        return kRefused;
    const QString operatorName =
        args.isSet(QStringLiteral("operator")) ? args.value(QStringLiteral("operator")) : loginName();
    const rules::Result<rules::transfer::Records> read =
        rules::transfer::readRegister(args.value(QStringLiteral("sheet")), rules::transfer::importStamp(operatorName));
    if (!read.ok())
        return report(read.outcome());

    // What the upload would do, in the words of the screen's question: the
    // counts of experts updated, added, kept as "停用" and removed. Without
    // --yes it is worked out on a copy, so that not even an older file's
    // upgrade touches the database.
    const bool upload = args.isSet(QStringLiteral("yes"));
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(data::AppPaths::databaseName());
    if (!upload && (!scratch.isValid() || !copyOf(*database, copy))) {
        complain(QStringLiteral("无法在临时文件夹中复制专家数据库。"));
        return kRefused;
    }
    data::DataStore store = upload ? storeOf(*database) : data::DataStore(data::AppPaths::ofDatabase(copy));
    const rules::Result<rules::transfer::RegisterChange> change = rules::transfer::previewUpload(store, read.value());
    if (!change.ok())
        return report(change.outcome());
    QString summary = rules::transfer::uploadQuestion(change.value(), read.outcome().message());
    summary.remove(QStringLiteral("是否继续上传？"));
    say(summary.trimmed());
    if (!upload) {
        say(QStringLiteral("没有给出 --yes：专家库没有改变。"));
        return kDone;
    }
    return report(rules::transfer::uploadRegister(store, read.value()), QStringLiteral("上传初始专家数据处理完成！"));
}

// ---- verify-draws -----------------------------------------------------------

const QString kProject = QStringLiteral("project");

// A project number as given (3 or 0003) written as project Ids are; empty
// when it is not a number.
QString projectIdOf(const QString& given) {
    QString id = given.trimmed();
    if (id.isEmpty() || std::any_of(id.begin(), id.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return QString();
    const int width = data::tables::projectMsg.idWidth;
    while (id.size() > width && id.startsWith(QLatin1Char('0')))
        id.remove(0, 1);
    return id.rightJustified(width, QLatin1Char('0'));
}

QString projectProblem(const QString& given) {
    return projectIdOf(given).isEmpty()
               ? QStringLiteral("选项 --project 后面应是项目编号（数字），而不是“%1”。").arg(given)
               : QString();
}

// What the check of draw records reads: the records, the projects and
// their experts, as the database holds them.
struct StoredDraws {
    data::CachedTable records{data::tables::drawRecord};
    data::CachedTable projects{data::tables::projectMsg};
    data::CachedTable links{data::tables::linkProAppraise};
};

// The draw records of the sound database at `database`, with its projects
// and their experts, as the file holds them: read without changing the
// file, so an older file is not brought up to date and simply has no
// records yet. Nothing, after saying why, when they cannot be read.
std::optional<StoredDraws> storedDraws(const Location& database) {
    const std::optional<transfer::DatabaseContents> contents = inspected(database);
    if (!contents)
        return std::nullopt;
    const data::TableDef& table = data::tables::drawRecord;
    const QString named = database.server ? QStringLiteral("服务器上的数据库“%1”").arg(database.shown())
                                          : QStringLiteral("文件“%1”").arg(QFileInfo(database.value).fileName());
    try {
        data::Database db = database.server ? data::Database::server(database.value)
                                            : data::Database(database.value, data::databaseKey());
        StoredDraws out;
        out.projects = data::readTable(db, data::tables::projectMsg);
        out.links = data::readTable(db, data::tables::linkProAppraise);
        if (data::hasTable(db, table)) {
            out.records = data::readHeldTable(db, table);
            return out;
        }
        if (contents->version < 3)
            return out;
        complain(QStringLiteral("%1缺少数据表 %2，抽取记录无法核验。").arg(named, table.name));
    } catch (const data::DbError& e) {
        const QString detail = rules::describeDetail(e);
        complain(
            QStringLiteral("%1中的抽取记录无法读取：%2").arg(named, detail.isEmpty() ? rules::describe(e) : detail));
    }
    return std::nullopt;
}

// "000012  项目0003  随机抽取  2026-12-13 10:00:00  一致", with the values
// as stored; a record that does not agree names what differs.
QString checkLine(const QStringList& stored, const rules::draws::RecordCheck& check) {
    const data::TableDef& t = data::tables::drawRecord;
    auto value = [&](const char* field) { return stored.value(t.fieldIndex(QLatin1String(field))).trimmed(); };
    const QString project = value("pro_Id");
    return QStringList{
        value("Id"), project.isEmpty() ? QStringLiteral("未保存的项目") : QStringLiteral("项目") + project,
        value("Kind"), value("Time"), check.ok() ? check.text() : QStringLiteral("不一致：") + check.text()}
        .join(QStringLiteral("  "));
}

const QString kAnchors = QStringLiteral("anchors");

// The anchors of --anchors: nothing, after saying why, when the file cannot
// be read or holds no anchor.
std::optional<std::vector<rules::draws::Anchor>> anchorsOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("锚点文件“%1”无法读取：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return std::nullopt;
    }
    const rules::draws::AnchorList read = rules::draws::readAnchors(QString::fromUtf8(file.readAll()));
    for (const QString& problem : read.problems)
        complain(QStringLiteral("锚点文件“%1”%2").arg(QDir::toNativeSeparators(path), problem));
    if (!read.problems.isEmpty())
        return std::nullopt;
    if (read.anchors.empty()) {
        complain(QStringLiteral("锚点文件“%1”中没有锚点。").arg(QDir::toNativeSeparators(path)));
        return std::nullopt;
    }
    return read.anchors;
}

// Checks every record, since each one's link needs the one before it, then
// each project's experts against its records, and the anchors given; prints
// the records and projects asked for: all, or those of one project.
int verifyDraws(const QCommandLineParser& args) {
    const std::optional<Location> database = locationOption(args, kDatabase.name);
    if (!database)
        return kRefused;
    std::optional<std::vector<rules::draws::Anchor>> anchors;
    if (args.isSet(kAnchors) && !(anchors = anchorsOf(args.value(kAnchors))))
        return kRefused;
    const std::optional<StoredDraws> stored = storedDraws(*database);
    if (!stored)
        return kRefused;
    const data::CachedTable& records = stored->records;
    const std::vector<rules::draws::RecordCheck> checks = rules::draws::checkRecords(records);

    const QString projectId = args.isSet(kProject) ? projectIdOf(args.value(kProject)) : QString();
    QSet<QString> ofProject;
    if (!projectId.isEmpty()) {
        for (const rules::draws::DrawRecord& r : rules::draws::projectRecords(records, {projectId, {}, {}, {}}))
            ofProject.insert(r.id);
    }
    qsizetype checked = 0;
    QStringList inconsistent;
    for (qsizetype row = 0; row < records.count(); ++row) {
        const rules::draws::RecordCheck& check = checks[size_t(row)];
        if (!projectId.isEmpty() && !ofProject.contains(check.id))
            continue;
        ++checked;
        if (!check.ok())
            inconsistent << check.id;
        say(checkLine(records.row(row), check));
    }
    if (!projectId.isEmpty() && checked == 0)
        say(QStringLiteral("没有项目 %1 的抽取记录。").arg(projectId));

    // Each project's experts, held to its records.
    qsizetype panels = 0, uncovered = 0;
    QStringList panelProblems;
    for (const rules::draws::PanelCheck& panel : rules::draws::checkPanels(records, stored->projects, stored->links)) {
        if (!projectId.isEmpty() && panel.projectId != projectId)
            continue;
        if (!panel.covered) {
            ++uncovered;
            continue;
        }
        ++panels;
        if (panel.ok()) {
            if (!projectId.isEmpty())
                say(QStringLiteral("项目%1 的专家名单  %2").arg(panel.projectId, rules::draws::kConsistent));
            continue;
        }
        for (const QString& problem : panel.problems)
            say(QStringLiteral("项目%1 的专家名单  不一致：%2").arg(panel.projectId, problem));
        panelProblems << panel.problems;
    }
    if (uncovered > 0)
        say(QStringLiteral("另有 %1 个项目建于抽取记录之前，其专家名单没有可核对的记录。").arg(uncovered));

    // The anchors kept outside the database.
    QStringList anchorProblems;
    if (anchors) {
        anchorProblems = rules::draws::checkAnchors(records, *anchors);
        for (const QString& problem : anchorProblems)
            say(problem);
        say(QStringLiteral("共核对 %1 个锚点，不符 %2 个。").arg(anchors->size()).arg(anchorProblems.size()));
    }
    if (const std::optional<rules::draws::ChainHead> head = rules::draws::chainHead(records))
        say(QStringLiteral("记录链的末端：%1 %2").arg(head->id, head->hash));
    say(QStringLiteral("共核验 %1 条抽取记录、%2 个项目的专家名单，不一致 %3 条。")
            .arg(checked)
            .arg(panels)
            .arg(inconsistent.size() + panelProblems.size() + anchorProblems.size()));
    if (inconsistent.isEmpty() && panelProblems.isEmpty() && anchorProblems.isEmpty())
        return kDone;
    if (!inconsistent.isEmpty())
        complain(QStringLiteral("抽取记录 %1 与核验结果不一致：记录被修改、删除过，或者不是本系统写入的。")
                     .arg(inconsistent.join(QStringLiteral("、"))));
    if (!panelProblems.isEmpty())
        complain(QStringLiteral("有 %1 处项目的专家名单与抽取记录不符。").arg(panelProblems.size()));
    if (!anchorProblems.isEmpty())
        complain(QStringLiteral("有 %1 个锚点与抽取记录不符：记录链被截断、删改或重新封存过。").arg(anchorProblems.size()));
    return kRefused;
}

// ---- head -------------------------------------------------------------------

// Prints the chain's head; its last line is "<Id> <Hash>", to be kept
// outside the database (on paper, in a mail, on another disk).
int headCommand(const QCommandLineParser& args) {
    const std::optional<Location> database = locationOption(args, kDatabase.name);
    if (!database)
        return kRefused;
    const std::optional<StoredDraws> stored = storedDraws(*database);
    if (!stored)
        return kRefused;
    const std::optional<rules::draws::ChainHead> head = rules::draws::chainHead(stored->records);
    if (!head) {
        complain(QStringLiteral("专家数据库中还没有抽取记录。"));
        return kRefused;
    }
    say(QStringLiteral("专家数据库：%1").arg(database->shown()));
    say(QStringLiteral("抽取记录共 %1 条，记录链的末端（记录编号 散列值）：").arg(stored->records.count()));
    say(QStringLiteral("%1 %2").arg(head->id, head->hash));
    return kDone;
}

// ---- setup-server -----------------------------------------------------------

const QString kAdmin = QStringLiteral("admin");

// Run by the database's owner: the register on the server gets its group
// roles, rights and guards, its accounts become login roles, and every draw
// record is verified afterwards.
int setupServer(const QCommandLineParser& args) {
    const std::optional<Location> database = locationOption(args, kDatabase.name);
    if (!database)
        return kRefused;
    if (!database->server) {
        complain(QStringLiteral("setup-server 只用于数据库服务器：--db 应是连接字符串或服务名。专家数据库文件不需要设置。"));
        return kRefused;
    }
    const QString admin = args.value(kAdmin).trimmed();
    QString password;
    try {
        const bool empty = data::serverIsEmpty(database->value);
        if (empty && admin.isEmpty()) {
            complain(QStringLiteral("服务器上的数据库“%1”是空的：请用 --admin 指定第一个管理员的用户名，建立专家库。")
                         .arg(database->shown()));
            return kRefused;
        }
        if (!admin.isEmpty()) {
            const std::optional<QString> typed =
                askNewSecret(QStringLiteral("管理员 %1 的密码").arg(admin), QStringLiteral("。"));
            if (!typed)
                return kRefused;
            password = *typed;
        }
        const data::server::SetupReport report = data::server::setUp(database->value, admin, password);
        if (report.created)
            say(QStringLiteral("已在服务器上建立专家库，第一个管理员：%1").arg(admin));
        else if (report.fromVersion != report.toVersion)
            say(QStringLiteral("专家库已从版本 %1 升级到 %2。").arg(report.fromVersion).arg(report.toVersion));
        say(QStringLiteral("账户的角色组：%1").arg(report.groups.join(QStringLiteral("、"))));
        say(QStringLiteral("各角色组的数据表权限已设置；抽取记录在服务器上只能追加，每条新记录须接续记录链。"));
        say(QStringLiteral("账户（服务器上的登录角色）：%1").arg(report.accounts.join(QStringLiteral("、"))));
        if (!report.madeRoles.isEmpty())
            say(QStringLiteral("以下账户刚成为服务器上的登录角色，还没有密码，暂时不能登录：%1。\n"
                               "请管理员登录后在“用户权限设置”中删除并重新设置这些账户的权限和密码；"
                               "管理员自己的密码用 quorva-admin setup-server --db <连接串> --admin <用户名> 设置。")
                    .arg(report.madeRoles.join(QStringLiteral("、"))));
    } catch (const data::DbError& e) {
        complain(serverFailure(e));
        return kRefused;
    }
    // The records were kept as they were: verify them all.
    const std::optional<StoredDraws> stored = storedDraws(*database);
    if (!stored)
        return kRefused;
    qsizetype bad = 0;
    for (const rules::draws::RecordCheck& check : rules::draws::checkRecords(stored->records))
        bad += check.ok() ? 0 : 1;
    say(QStringLiteral("抽取记录共 %1 条，核验不一致 %2 条。").arg(stored->records.count()).arg(bad));
    if (bad > 0) {
        complain(QStringLiteral("有抽取记录与核验结果不一致，请用 quorva-admin verify-draws 查看。"));
        return kRefused;
    }
    return kDone;
}

// ---- transfer ---------------------------------------------------------------

// Copies the register to an empty target and prints what agreed: each
// table's rows, then the totals.
int transferCommand(const QCommandLineParser& args) {
    const std::optional<Location> from = locationOption(args, QStringLiteral("from"));
    if (!from)
        return kRefused;
    const std::optional<Location> to = locationOption(args, QStringLiteral("to"));
    if (!to)
        return kRefused;
    std::vector<data::TableDigest> digests;
    try {
        if (to->server && !data::serverIsEmpty(to->value)) {
            complain(QStringLiteral("服务器上的数据库“%1”不是空的：专家数据库只能转移到空的数据库中，它没有改变。")
                         .arg(to->shown()));
            return kRefused;
        }
        digests = transfer::transferRegister(from->value, from->server, to->value, to->server, data::databaseKey());
    } catch (const transfer::FileError& e) {
        complain(e.message());
        return kRefused;
    } catch (const data::DbError& e) {
        complain(serverFailure(e));
        return kRefused;
    }
    qsizetype width = 0;
    qsizetype total = 0;
    for (const data::TableDigest& d : digests)
        width = std::max(width, d.table.size());
    for (const data::TableDigest& d : digests) {
        say(QStringLiteral("  %1 %2 行  一致").arg(d.table.leftJustified(width + 2)).arg(d.rows, 8));
        total += d.rows;
    }
    say(QStringLiteral("转移完成：%1 张数据表，共 %2 行，散列值一致。").arg(digests.size()).arg(total));
    return kDone;
}

// ---- rekey ------------------------------------------------------------------

// The new key, typed twice; nothing, after saying why, when it will not do.
// No text here ever holds a key.
std::optional<QString> typedNewKey(const QString& current) {
    return askNewSecret(QStringLiteral("新的密钥"), QStringLiteral("：专家库没有改变。"), [&](const QString& key) {
        if (key == current)
            return QStringLiteral("新的密钥与现在的密钥相同");
        if (key == data::defaultDatabaseKey())
            return QStringLiteral("新的密钥不能是公开的默认密钥");
        return QString();
    });
}

// Puts the database file under a new key, typed on the terminal; the file
// as it was stays beside it.
int rekey(const QCommandLineParser& args) {
    const std::optional<Location> database = locationOption(args, kDatabase.name);
    if (!database)
        return kRefused;
    if (database->server) {
        complain(QStringLiteral("服务器上的专家数据库没有密钥，由 PostgreSQL 的用户和密码保护：rekey 只用于数据库文件。"));
        return kRefused;
    }
    // The current key must open a sound file before a new one is asked for.
    if (!inspected(*database))
        return kRefused;
    const QString current = data::databaseKey();
    const std::optional<QString> newKey = typedNewKey(current);
    if (!newKey)
        return kRefused;
    data::Rekeyed done;
    try {
        done = data::rekeyDatabaseFile(database->value, current, *newKey);
    } catch (const transfer::FileError& e) {
        complain(e.message() + QStringLiteral("\n专家库没有改变。"));
        return kRefused;
    } catch (const data::DbError& e) {
        complain(serverFailure(e) + QStringLiteral("\n专家库没有改变。"));
        return kRefused;
    }
    qsizetype rows = 0;
    for (const data::TableDigest& d : done.digests)
        rows += d.rows;
    say(QStringLiteral("更换密钥完成：专家数据库 %1 已换成新的密钥，%2 张数据表共 %3 行，与原来一致。")
            .arg(database->shown())
            .arg(done.digests.size())
            .arg(rows));
    say(QStringLiteral("原来的文件保存为：%1（仍用原来的密钥加密；各工作站都能用新的密钥打开专家库后，请把它删除）。")
            .arg(transfer::shownPath(done.keptAs)));
    say(QStringLiteral("请在每一台工作站上把设置 QUORVA_DB_KEY 改为新的密钥，否则程序打不开专家库。"));
    return kDone;
}

} // namespace

const std::vector<Command>& adminCommands() {
    static const std::vector<Command> commands{
        {QStringLiteral("check"),
         QStringLiteral("检查专家数据库：能否用密码打开、版本、数据表和字段、文件是否完好；列出各数据表的行数"),
         {kDatabase},
         check},
        {QStringLiteral("backup"),
         QStringLiteral("备份专家数据库：一致的副本，检查后才保存"),
         {kDatabase, {QStringLiteral("to"), QStringLiteral("COPY"), QStringLiteral("备份文件"), true}},
         backup},
        {QStringLiteral("restore"),
         QStringLiteral("更新专家库：用检查过的备份代替专家数据库，原来的专家库保存在它旁边"),
         {kDatabase,
          {QStringLiteral("from"), QStringLiteral("COPY"),
           QStringLiteral("以前备份的专家数据库（专家数据库在服务器上时，原来的专家库保存在当前文件夹）"), true},
          {kConfirmBy, QStringLiteral("NAME"),
           QStringLiteral("备份中缺少专家数据库里已封存的抽取记录时，以您的用户名确认替换（记入锚点文件）；"
                          "不加时只显示缺少的记录，专家库不变")}},
         restore},
        {QStringLiteral("import"),
         QStringLiteral("上传初始专家数据：用专家数据导入表代替专家库中的全部专家；不加 --yes 时只显示将要做的改变"),
         {kDatabase,
          {QStringLiteral("sheet"), QStringLiteral("BOOK"), QStringLiteral("填好的专家数据导入表（.xlsx、.xls、.ods）"),
           true},
          {QStringLiteral("yes"), QString(), QStringLiteral("确实上传（不加时专家库不变）")},
          {QStringLiteral("operator"), QStringLiteral("NAME"),
           QStringLiteral("记为导入专家的操作员（默认：当前系统用户的登录名）")}},
         importRegister},
        {QStringLiteral("verify-draws"),
         QStringLiteral("核验抽取记录：每条记录的散列值和记录链、抽取承诺、候选名单、按种子重算的抽取结果，"
                        "每个项目的专家名单，以及给出的锚点；每条记录一行；有不一致时退出码为 1"),
         {kDatabase,
          {kProject, QStringLiteral("ID"),
           QStringLiteral("只列出该项目的抽取记录（项目编号，如 3 或 0003）；该项目没有抽取记录时如实说明，退出码为 0"),
           false, projectProblem},
          {kAnchors, QStringLiteral("FILE"),
           QStringLiteral("锚点文件：程序写下的锚点记录，或从打印件上抄下的“记录编号 散列值”行；"
                          "每个锚点都必须仍在记录链中且散列值相同")}},
         verifyDraws},
        {QStringLiteral("head"),
         QStringLiteral("显示抽取记录链的末端：最后一行为“记录编号 散列值”，请抄在纸上或保存在数据库以外"),
         {kDatabase},
         headCommand},
        {QStringLiteral("setup-server"),
         QStringLiteral("设置服务器上的专家库（由数据库所有者运行，可重复运行）：建立或升级专家库，"
                        "建立三个角色组并授予各自的数据表权限，使每个账户成为服务器上的登录角色，"
                        "抽取记录只能追加；最后核验全部抽取记录"),
         {kDatabase,
          {kAdmin, QStringLiteral("NAME"),
           QStringLiteral("管理员账户的用户名：为它设置密码（从终端输入两次）；数据库为空时以它建立第一个管理员")}},
         setupServer},
        {QStringLiteral("transfer"),
         QStringLiteral("转移专家数据库：把全部数据表复制到空的目标（不存在的文件，或服务器上空的数据库），"
                        "逐表比较行数和散列值，一致才保存；失败时目标不变"),
         {{QStringLiteral("from"), QStringLiteral("SOURCE"), QStringLiteral("原专家数据库：文件，或连接字符串、服务名"),
           true},
          {QStringLiteral("to"), QStringLiteral("TARGET"), QStringLiteral("目标：新文件，或连接字符串、服务名"), true}},
         transferCommand},
        {QStringLiteral("rekey"),
         QStringLiteral("更换数据库文件的密钥：现在的密钥取自 QUORVA_DB_KEY，新的密钥在终端上输入两次（不显示；"
                        "标准输入不是终端时读它的前两行）；换成新密钥的副本检查无误后才代替原文件，原文件保存在它旁边。"
                        "请在各工作站都退出程序时运行"),
         {kDatabase},
         rekey},
    };
    return commands;
}

} // namespace admin
