#include "AdminCommands.h"

#include "data/DataStore.h"
#include "data/Migrations.h"
#include "rules/TransferRules.h"
#include "transfer/DatabaseFile.h"
#include "transfer/TransferFiles.h"

#include <QFile>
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
    };
    return commands;
}

} // namespace admin
