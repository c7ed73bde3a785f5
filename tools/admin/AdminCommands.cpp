#include "AdminCommands.h"

#include "data/DataStore.h"
#include "data/Integrity.h"
#include "data/Migrations.h"
#include "rules/DrawCheck.h"
#include "rules/DrawRules.h"
#include "rules/TransferRules.h"
#include "transfer/DatabaseFile.h"
#include "transfer/TransferFiles.h"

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

const Option kDatabase{QStringLiteral("db"), QStringLiteral("FILE"), QStringLiteral("专家数据库文件（ProSys.mdb）"),
                       true};

data::DataStore storeOf(const QCommandLineParser& args) {
    return data::DataStore(data::AppPaths::ofDatabase(args.value(kDatabase.name)));
}

// What the sound database at `database` holds; nothing, after saying why,
// when it is not sound.
std::optional<transfer::DatabaseContents> inspected(const QString& database) {
    try {
        return transfer::inspectDatabaseFile(database, data::databaseKey());
    } catch (const transfer::FileError& e) {
        complain(e.message());
        return std::nullopt;
    }
}

// ---- check ------------------------------------------------------------------

int check(const QCommandLineParser& args) {
    const QString database = args.value(kDatabase.name);
    const std::optional<transfer::DatabaseContents> contents = inspected(database);
    if (!contents)
        return kRefused;
    say(QStringLiteral("专家数据库：%1").arg(transfer::shownPath(database)));
    const int newest = data::newestVersion();
    say(contents->version < newest
            ? QStringLiteral("版本：%1（程序下次打开它时升级到版本 %2）").arg(contents->version).arg(newest)
            : QStringLiteral("版本：%1").arg(contents->version));
    say(QStringLiteral("数据表："));
    qsizetype width = 0;
    for (const auto& [table, rows] : contents->rows)
        width = std::max(width, table.size());
    for (const auto& [table, rows] : contents->rows)
        say(QStringLiteral("  %1 %2 行").arg(table.leftJustified(width + 2)).arg(rows, 8));
    say(QStringLiteral("检查完毕：专家数据库完好。"));
    return kDone;
}

// ---- backup and restore -----------------------------------------------------

int backup(const QCommandLineParser& args) {
    const data::DataStore store = storeOf(args);
    const QString target = args.value(QStringLiteral("to"));
    return report(inTurn(
        {[&] { return transfer::checkBackup(store.paths()); }, [&] { return transfer::backupTo(store, target); }}));
}

int restore(const QCommandLineParser& args) {
    const data::DataStore store = storeOf(args);
    const QString chosen = args.value(QStringLiteral("from"));
    return report(inTurn({[&] { return transfer::checkReplacement(store.paths()); },
                          [&] { return transfer::checkReplacementFile(store, chosen); },
                          [&] { return transfer::replaceWith(store, chosen); }}));
}

// ---- import -----------------------------------------------------------------

// What an import does to the register, as the command prints it before it
// imports (or, without --yes, instead). More counts from the import rule
// (experts updated, added, kept, removed) join here as members and lines.
int importRegister(const QCommandLineParser& args) {
    // The register is only written into a sound file; the check also counts
    // the experts the import replaces, without changing the file.
    const std::optional<transfer::DatabaseContents> contents = inspected(args.value(kDatabase.name));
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
    if (!upload && (!scratch.isValid() || !QFile::copy(args.value(kDatabase.name), copy))) {
        complain(QStringLiteral("无法在临时文件夹中复制专家数据库。"));
        return kRefused;
    }
    data::DataStore store = upload ? storeOf(args) : data::DataStore(data::AppPaths::ofDatabase(copy));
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

// The draw records of the sound database at `database`, as the file holds
// them: read without changing the file, so an older file is not brought up
// to date and simply has none yet. Nothing, after saying why, when they
// cannot be read.
std::optional<data::CachedTable> storedRecords(const QString& database) {
    const std::optional<transfer::DatabaseContents> contents = inspected(database);
    if (!contents)
        return std::nullopt;
    const data::TableDef& table = data::tables::drawRecord;
    try {
        data::Database db(database, data::databaseKey());
        if (data::hasTable(db, table))
            return data::readTable(db, table);
        if (contents->version < data::newestVersion())
            return data::CachedTable(table);
        complain(QStringLiteral("文件“%1”缺少数据表 %2，抽取记录无法核验。")
                     .arg(QFileInfo(database).fileName(), table.name));
    } catch (const data::DbError& e) {
        complain(QStringLiteral("文件“%1”中的抽取记录无法读取：%2")
                     .arg(QFileInfo(database).fileName(), e.detail().isEmpty() ? e.message() : e.detail()));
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

// Checks every record, since each one's link needs the one before it, and
// prints the records asked for: all, or those of one project.
int verifyDraws(const QCommandLineParser& args) {
    const std::optional<data::CachedTable> stored = storedRecords(args.value(kDatabase.name));
    if (!stored)
        return kRefused;
    const std::vector<rules::draws::RecordCheck> checks = rules::draws::checkRecords(*stored);

    const QString projectId = args.isSet(kProject) ? projectIdOf(args.value(kProject)) : QString();
    QSet<QString> ofProject;
    if (!projectId.isEmpty()) {
        data::DataStore store(data::AppPaths::ofDatabase(args.value(kDatabase.name)));
        store.drawRecord = *stored;
        for (const rules::draws::DrawRecord& r : rules::draws::projectRecords(store, {projectId, {}, {}, {}}))
            ofProject.insert(r.id);
    }
    qsizetype checked = 0;
    QStringList inconsistent;
    for (qsizetype row = 0; row < stored->count(); ++row) {
        const rules::draws::RecordCheck& check = checks[size_t(row)];
        if (!projectId.isEmpty() && !ofProject.contains(check.id))
            continue;
        ++checked;
        if (!check.ok())
            inconsistent << check.id;
        say(checkLine(stored->row(row), check));
    }
    if (!projectId.isEmpty() && checked == 0)
        say(QStringLiteral("没有项目 %1 的抽取记录。").arg(projectId));
    say(QStringLiteral("共核验 %1 条抽取记录，不一致 %2 条。").arg(checked).arg(inconsistent.size()));
    if (inconsistent.isEmpty())
        return kDone;
    complain(QStringLiteral("抽取记录 %1 与核验结果不一致：记录被修改、删除过，或者不是本系统写入的。")
                 .arg(inconsistent.join(QStringLiteral("、"))));
    return kRefused;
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
         {kDatabase, {QStringLiteral("from"), QStringLiteral("COPY"), QStringLiteral("以前备份的专家数据库"), true}},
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
         QStringLiteral("核验抽取记录：每条记录的散列值和记录链、候选名单、按种子重算的抽取结果，每条记录一行；"
                        "有不一致的记录时退出码为 1"),
         {kDatabase,
          {kProject, QStringLiteral("ID"),
           QStringLiteral("只列出该项目的抽取记录（项目编号，如 3 或 0003）；该项目没有抽取记录时如实说明，退出码为 0"),
           false, projectProblem}},
         verifyDraws},
    };
    return commands;
}

} // namespace admin
