#include "transfer/rules/TransferFiles.h"

#include "rules/Attempt.h"
#include "rules/DbMessages.h"
#include "transfer/rules/DatabaseFile.h"

#include <QDir>
#include <QFileInfo>

namespace transfer {

namespace {
// Runs a file operation: a FileError becomes a failed outcome whose text is
// `failureText` with the error's text for %1; a database failure fails as
// everywhere else. A full or read-only disk is told as it is, without the
// advice to close the file, which would not help.
rules::Outcome fileWork(const std::function<rules::Outcome()>& work, const QString& failureText) {
    return rules::attempt([&] {
        try {
            return work();
        } catch (const FileError& e) {
            if (e.noRoom())
                return rules::Outcome::failed(QStringLiteral("Error: %1").arg(e.message()));
            return rules::Outcome::failed(failureText.arg(e.message()));
        }
    });
}
// The same for the register on a server: a failure of the server is told
// with `failureText` too, except a conflict, which is tried again.
rules::Outcome serverWork(const std::function<rules::Outcome()>& work, const QString& failureText) {
    return fileWork(
        [&] {
            try {
                return work();
            } catch (const data::DbError& e) {
                if (e.kind() == data::DbError::Kind::Conflict)
                    throw;
                return rules::Outcome::failed(failureText.arg(rules::describe(e)), rules::describeDetail(e));
            }
        },
        failureText);
}
// The database's file name as the messages show it: ProSys.mdb for the
// program, the file given for a command-line tool.
QString databaseName(const data::AppPaths& paths) { return QFileInfo(paths.database()).fileName(); }
} // namespace

QString shownPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

rules::Result<QString> importTemplate(const data::AppPaths& paths) {
    const QString name = data::AppPaths::importTemplateName();
    const QString plate = paths.file(name);
    if (!QFileInfo::exists(plate))
        return rules::Outcome::forbidden(QStringLiteral("模板文件(专家数据导入表)“%1”不存在！").arg(name));
    return plate;
}

rules::Outcome downloadTemplate(const data::AppPaths& paths, const QString& target) {
    const QString plate = paths.file(data::AppPaths::importTemplateName());
    if (sameFile(plate, target))
        return rules::Outcome::forbidden(
            QStringLiteral("不能覆盖模板文件“%1”，请换一个文件名或文件夹。").arg(data::AppPaths::importTemplateName()));
    return fileWork(
        [&] {
            durableCopy(plate, target);
            return rules::Outcome::done(
                QStringLiteral("专家数据导入表下载成功！\n已下载到：%1").arg(shownPath(target)));
        },
        QStringLiteral("Error: %1  请先关闭模板文件及导入表。"));
}

rules::Outcome checkBackup(const data::DataStore& store) {
    return store.onServer() ? rules::Outcome::done() : checkBackup(store.paths());
}

rules::Outcome checkBackup(const data::AppPaths& paths) {
    if (!QFileInfo::exists(paths.database()))
        return rules::Outcome::forbidden(QStringLiteral("专家数据库“%1”不存在！").arg(databaseName(paths)));
    return rules::Outcome::done();
}

rules::Outcome backupTo(const data::DataStore& store, const QString& target) {
    if (store.onServer())
        return serverWork(
            [&] {
                backupServer(store.serverUrl(), store.key(), target);
                return rules::Outcome::done(
                    QStringLiteral("专家数据库备份成功！\n已备份到：%1").arg(shownPath(target)));
            },
            QStringLiteral("Error: %1"));
    const QString database = store.paths().database();
    if (sameFile(database, target))
        return rules::Outcome::forbidden(QStringLiteral("不能把专家数据库备份到它自己，请换一个文件名或文件夹。"));
    return fileWork(
        [&] {
            backupDatabase(database, store.key(), target);
            return rules::Outcome::done(QStringLiteral("专家数据库备份成功！\n已备份到：%1").arg(shownPath(target)));
        },
        QStringLiteral("Error: %1  请先关闭专家数据库。"));
}

rules::Outcome checkReplacement(const data::DataStore& store) {
    return store.onServer() ? rules::Outcome::done() : checkReplacement(store.paths());
}

rules::Outcome checkReplacement(const data::AppPaths& paths) {
    if (!QFileInfo::exists(paths.database()))
        return rules::Outcome::forbidden(QStringLiteral("当前专家数据库“%1”不存在！").arg(databaseName(paths)));
    return rules::Outcome::done();
}

rules::Outcome checkReplacementFile(const data::DataStore& store, const QString& chosen) {
    if (sameFile(store.paths().database(), chosen))
        return rules::Outcome::refused(
            QStringLiteral("所选的文件就是现在使用的专家库“%1”，无需更新。").arg(databaseName(store.paths())));
    try {
        checkDatabaseFile(chosen, store.key());
    } catch (const FileError& e) {
        return rules::Outcome::forbidden(
            QStringLiteral("所选的文件不能用来更新专家库：\n%1\n现在的专家库没有改变。").arg(e.message()));
    }
    return rules::Outcome::done();
}

namespace {
rules::Outcome replace(const data::DataStore& store, const QString& chosen) {
    if (store.onServer())
        return serverWork(
            [&] {
                const Replacement done = replaceServer(store.serverUrl(), store.key(), chosen, store.paths().folder());
                return rules::Outcome::done(
                    QStringLiteral("更新专家库处理完成！\n原来的专家库已保存为：%1").arg(shownPath(done.keptAs)));
            },
            QStringLiteral("Error: %1\n现在的专家库没有改变。"));
    return fileWork(
        [&] {
            const Replacement done = replaceDatabase(store.paths().database(), store.key(), chosen);
            return rules::Outcome::done(
                QStringLiteral("更新专家库处理完成！\n原来的专家库已保存为：%1").arg(shownPath(done.keptAs)));
        },
        QStringLiteral("Error: %1  请先关闭数据库。\n现在的专家库没有改变。"));
}
} // namespace

rules::Outcome replaceWith(data::DataStore& store, const QString& chosen) {
    const rules::Outcome done = replace(store, chosen);
    if (!done.ok())
        return done;
    // Every screen shows the new database from here on.
    const rules::Outcome read = rules::attempt([&] {
        store.replaced();
        return rules::Outcome::done();
    });
    if (read.failed())
        return rules::Outcome::failed(done.message(), QStringLiteral("读取更新后的专家库时出错：") + read.text());
    return done;
}

} // namespace transfer
