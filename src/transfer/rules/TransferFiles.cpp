#include "transfer/rules/TransferFiles.h"

#include "rules/Attempt.h"
#include "rules/DbMessages.h"
#include "transfer/rules/DatabaseFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace transfer {

namespace {
// Runs a file operation: a FileError becomes a failed outcome whose text is
// `failureText` with the error's text for %1; a database failure fails as
// everywhere else. A full or read-only disk is told as it is (the folder it
// holds), without the advice to close the file, which would not help.
rules::Outcome fileWork(const std::function<rules::Outcome()>& work, const QString& failureText) {
    return rules::attempt([&] {
        try {
            return work();
        } catch (const FileError& e) {
            if (e.noRoom())
                return rules::Outcome::failed(e.message());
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
    const QString refusal = journalNameRefusal(target);
    if (!refusal.isEmpty())
        return rules::Outcome::forbidden(refusal);
    if (store.onServer())
        return serverWork(
            [&] {
                backupServer(store.serverUrl(), store.key(), target, store.account());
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
    // On the server only its owner may rewrite the accounts and the sealed
    // records a replacement changes.
    if (store.onServer() && !store.account().empty())
        return rules::Outcome::forbidden(
            QStringLiteral("数据库服务器上的专家库只能由数据库所有者更新（它会改写账户和抽取记录）。\n"
                           "请数据库管理员运行：quorva-admin restore --db <连接串> --from <备份文件>"));
    return store.onServer() ? rules::Outcome::done() : checkReplacement(store.paths());
}

rules::Outcome checkReplacement(const data::AppPaths& paths) {
    if (!QFileInfo::exists(paths.database()))
        return rules::Outcome::forbidden(QStringLiteral("当前专家数据库“%1”不存在！").arg(databaseName(paths)));
    return rules::Outcome::done();
}

namespace {
// The refusal of a chosen file that cannot replace the database.
rules::Outcome unusable(const FileError& e) {
    return rules::Outcome::forbidden(
        QStringLiteral("所选的文件不能用来更新专家库：\n%1\n现在的专家库没有改变。").arg(e.message()));
}
} // namespace

rules::Outcome checkReplacementFile(const data::DataStore& store, const QString& chosen) {
    if (sameFile(store.paths().database(), chosen))
        return rules::Outcome::refused(
            QStringLiteral("所选的文件就是现在使用的专家库“%1”，无需更新。").arg(databaseName(store.paths())));
    try {
        checkDatabaseFile(chosen, store.key());
    } catch (const FileError& e) {
        return unusable(e);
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

namespace {
// The sealed records of the database in use, for the chain's head and the
// count of what a replacement loses.
std::vector<SealedRecord> recordsInUse(const data::DataStore& store) {
    return sealedRecordsInUse(store.paths().database(), store.key(), store.serverUrl(), store.account());
}

std::optional<rules::draws::ChainHead> headOf(const std::vector<SealedRecord>& records) {
    if (records.empty())
        return std::nullopt;
    return records.back();
}

// What the done message of a replacement adds: why the records could not be
// counted or anchored.
QString lossWarnings(const RecordLoss& loss) {
    QStringList lines;
    if (!loss.unread.isEmpty())
        lines << QStringLiteral("注意：当前专家库中的抽取记录无法读取（%1），未能核对所选的文件缺少哪些记录。")
                     .arg(loss.unread);
    if (!loss.anchorProblem.isEmpty())
        lines << QStringLiteral("注意：") + loss.anchorProblem;
    return lines.join(QLatin1Char('\n'));
}
} // namespace

rules::Result<RecordLoss> prepareReplacement(const data::DataStore& store, const QString& chosen) {
    RecordLoss loss;
    std::vector<SealedRecord> current;
    try {
        current = recordsInUse(store);
    } catch (const data::DbError& e) {
        // A database that cannot be read any more is what a replacement
        // repairs; it is kept as a file all the same.
        loss.unread = rules::describe(e);
    }
    std::vector<SealedRecord> held;
    try {
        held = sealedRecordsOfFile(chosen, store.key());
    } catch (const FileError& e) {
        return unusable(e);
    }
    QHash<QString, QString> hashes;
    for (const SealedRecord& r : held)
        hashes.insert(r.id, r.hash);
    for (const SealedRecord& r : current) {
        const auto found = hashes.constFind(r.id);
        if (found != hashes.constEnd() && *found == r.hash)
            continue;
        if (loss.missing++ == 0)
            loss.firstMissing = r.id;
        loss.lastMissing = r.id;
    }
    loss.head = headOf(current);
    if (loss.head) {
        loss.anchorLog = rules::draws::anchorLogPath(store);
        loss.anchorProblem = rules::draws::appendAnchor(loss.anchorLog, *loss.head);
    }
    return loss;
}

QString lossText(const RecordLoss& loss) {
    if (loss.missing == 0)
        return {};
    const QString ids = loss.missing == 1
                            ? loss.firstMissing
                            : QStringLiteral("%1 至 %2").arg(loss.firstMissing, loss.lastMissing);
    const QString anchored =
        loss.anchorProblem.isEmpty()
            ? QStringLiteral("但其末端已写入锚点文件“%1”。").arg(QDir::toNativeSeparators(loss.anchorLog))
            : QStringLiteral("而且%1。").arg(loss.anchorProblem);
    return QStringLiteral("所选的专家数据库缺少当前数据库中已封存的 %1 条抽取记录（编号 %2）。替换后这些记录将不在数据库中，")
               .arg(loss.missing)
               .arg(ids)
        + anchored;
}

rules::Outcome confirmLoss(RecordLoss& loss, const QString& typed, const QStringList& names, const QDateTime& when) {
    if (loss.missing == 0)
        return rules::Outcome::done();
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return rules::Outcome::refused(QStringLiteral("没有输入用户名确认，专家库没有更新。"), QStringLiteral("confirm"));
    if (!std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.trimmed() == name; }))
        return rules::Outcome::refused(QStringLiteral("输入的用户名与当前登录的用户名不符，专家库没有更新。"),
                                       QStringLiteral("confirm"));
    loss.confirmedBy = name;
    const QString problem = rules::draws::appendAnchorNote(
        loss.anchorLog,
        QStringLiteral("由 %1 确认替换，新数据库缺少 %2 条已封存的抽取记录").arg(name).arg(loss.missing), when);
    if (loss.anchorProblem.isEmpty())
        loss.anchorProblem = problem;
    return rules::Outcome::done();
}

rules::Outcome replaceWith(data::DataStore& store, const QString& chosen, const RecordLoss& loss) {
    if (loss.missing > 0 && loss.confirmedBy.isEmpty())
        return rules::Outcome::refused(lossText(loss) + QStringLiteral("\n没有确认，专家库没有更新。"));
    // Records written since the count (by another program) would be lost
    // unconfirmed.
    if (loss.unread.isEmpty()) {
        try {
            if (headOf(recordsInUse(store)) != loss.head)
                return rules::Outcome::refused(
                    QStringLiteral("在此期间当前专家库中又有了新的抽取记录，专家库没有更新。请重新更新专家库。"));
        } catch (const data::DbError&) {
            // Read a moment ago; the replacement itself tells what fails now.
        }
    }
    const rules::Outcome done = replace(store, chosen);
    if (!done.ok())
        return done;
    const QString warnings = lossWarnings(loss);
    const QString message = warnings.isEmpty() ? done.message() : done.message() + QLatin1Char('\n') + warnings;
    // Every screen shows the new database from here on.
    const rules::Outcome read = rules::attempt([&] {
        store.replaced();
        return rules::Outcome::done();
    });
    if (read.failed())
        return rules::Outcome::failed(message, QStringLiteral("读取更新后的专家库时出错：") + read.text());
    return rules::Outcome::done(message);
}

} // namespace transfer
