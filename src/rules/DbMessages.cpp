/*
 * Gives each reason that the data layer reports for a database failure its Chinese text, filling
 * in the facts the error carries by position. Those facts are file names, versions, table names
 * and row counts. describe picks the text, describeDetail follows the chain of causes down to the
 * engine's own words, and failureOf puts both into the failed outcome that attempt returns.
 */
#include "rules/DbMessages.h"

#include "data/DataStore.h"

namespace rules {

namespace {
// "版本 3（抽取记录与投标单位）", or "版本 3" for the step that records it.
QString migrationStep(const QString& version, const QString& description) {
    return description.isEmpty() ? QStringLiteral("版本 %1").arg(version)
                                 : QStringLiteral("版本 %1（%2）").arg(version, description);
}
} // namespace

QString newerVersionMessage(int version) {
    return QStringLiteral("数据库文件的版本（%1）比本程序新，请升级程序后再打开。").arg(version);
}

QString describe(const data::DbError& error) {
    using Reason = data::DbError::Reason;
    const QStringList& f = error.facts();
    // QStringList::value gives an empty string for a missing index, so a reason with fewer facts
    // than its text expects still formats, leaving the slot blank.
    const auto fact = [&f](qsizetype i) { return f.value(i); };
    switch (error.reason()) {
    case Reason::StatementFailed:
        return QStringLiteral("数据库语句无法执行。");
    case Reason::ReadWriteFailed:
        return QStringLiteral("数据库读写失败。");
    case Reason::TableMissing:
        return QStringLiteral("数据库中缺少数据表“%1”，它不是本系统完整的专家数据库。").arg(fact(0));
    case Reason::FileMissing:
        return QStringLiteral("数据库文件“%1”不存在！").arg(fact(0));
    case Reason::FileUnusable:
        return QStringLiteral("数据库文件“%1”无法打开：密码不正确，或者它不是本系统的数据库。").arg(fact(0));
    case Reason::FileNotOpened:
        return QStringLiteral("无法打开数据库文件“%1”。").arg(fact(0));
    case Reason::FileTruncated:
        return QStringLiteral("数据库文件“%1”不完整（文件被截断，或者复制时中断了），或者它不是本系统的数据库，不能使用。")
            .arg(fact(0));
    case Reason::FileDamaged:
        // Without facts this gives the general text; with a file name it gives the text that names
        // the file and its unreadable pages.
        return f.isEmpty() ? QStringLiteral("专家数据库文件已损坏。")
                           : QStringLiteral("数据库文件“%1”已损坏：有的数据页无法读取，不能使用。").arg(fact(0));
    case Reason::FileBusy:
        return QStringLiteral("专家数据库正被其他程序使用，请稍后再试。");
    case Reason::FileReadOnly:
        return QStringLiteral("专家数据库文件是只读的，无法保存。请检查文件和文件夹的写权限。");
    case Reason::DiskFull:
        return QStringLiteral("磁盘已满，无法写入专家数据库。");
    case Reason::RecordsAppendOnly:
        return QStringLiteral("抽取记录只能追加，不能修改或删除。");
    case Reason::ServerUnreachable:
        return QStringLiteral("无法连接数据库服务器，请检查数据库连接设置和网络。");
    case Reason::ServerLost:
        return QStringLiteral("与数据库服务器的连接已断开，本次操作没有完成。下一次操作会重新连接。");
    case Reason::ServerConflict:
        return QStringLiteral("数据库服务器上同时有其他用户在保存，本次保存没有完成，请再试一次。");
    case Reason::ServerBusy:
        return QStringLiteral("专家数据库正被其他用户使用，请稍后再试。");
    case Reason::ServerReadOnly:
        return QStringLiteral("数据库服务器只允许读取，无法保存。");
    case Reason::ServerFull:
        return QStringLiteral("数据库服务器的磁盘已满，无法写入。");
    case Reason::ServerLoginRefused:
        return QStringLiteral("用户名或密码不正确，请重新输入！");
    case Reason::NotPermitted:
        return QStringLiteral("您的账户在数据库服务器上没有进行此操作的权限。");
    case Reason::RecordRefused:
        return QStringLiteral("数据库服务器拒绝了这条抽取记录：%1").arg(fact(0));
    case Reason::AccountRefused:
        // The text is the first fact, shown as it is, and it is empty when the error carries no
        // facts.
        return fact(0);
    case Reason::ServerSetupNeeded:
        return QStringLiteral("数据库服务器上的专家数据库还没有设置好账户和权限（%1）。\n"
                              "请数据库管理员运行：quorva-admin setup-server --db <连接串>")
            .arg(fact(0));
    case Reason::WritingStopped:
        // This reuses the store's own text for a damaged database, so both places show the same
        // words.
        return data::DataStore::kDamagedText;
    case Reason::UnknownField:
        return QStringLiteral("数据库字段不存在。");
    case Reason::UnknownTable:
        return QStringLiteral("数据表不存在。");
    case Reason::VersionUnreadable:
        return QStringLiteral("数据库文件的版本记录无法识别。");
    case Reason::VersionNewer:
        // The version fact is parsed as a number; a fact that is not a number gives 0.
        return newerVersionMessage(fact(0).toInt());
    case Reason::BackupFailed:
        return QStringLiteral("数据库文件“%1”需要升级，但无法先备份它，文件没有改变。").arg(fact(0));
    case Reason::FileMigrationFailed:
        // The facts are the file, the target version and the step's description, in that order;
        // with facts (file, "3", empty) the step reads as version 3 alone.
        return QStringLiteral("数据库文件“%1”升级到%2时失败，文件没有改变。")
            .arg(fact(0), migrationStep(fact(1), fact(2)));
    case Reason::ServerMigrationFailed:
        // The server has no file name, so here the version and the description are facts 0 and 1.
        return QStringLiteral("服务器上的专家数据库升级到%1时失败，数据库没有改变。")
            .arg(migrationStep(fact(0), fact(1)));
    case Reason::FileExists:
        return QStringLiteral("数据库文件已经存在。");
    case Reason::ServerHasRegister:
        return QStringLiteral("数据库服务器上已经有专家数据库。");
    case Reason::NoRegisterOnServer:
        return QStringLiteral("数据库服务器上还没有专家数据库。请数据库管理员用 quorva-admin setup-server "
                              "建立它，或点击“数据库连接…”选择其他数据库。");
    case Reason::SnapshotBusy:
        return QStringLiteral("数据库正在处理另一项操作，无法读取。");
    case Reason::CopyMismatch:
        // The facts are the table, its row count before the copy and its row count after it.
        return QStringLiteral("数据表 %1 写入后与原数据不一致（原有 %2 行，写入后 %3 行），目标数据库没有改变。")
            .arg(fact(0), fact(1), fact(2));
    case Reason::SourceTableMissing:
        return QStringLiteral("原数据库缺少数据表 %1，它不是本系统完整的专家数据库。").arg(fact(0));
    case Reason::ReplacementTableMissing:
        return QStringLiteral("所选的专家数据库缺少数据表 %1，不能用它更新专家库。").arg(fact(0));
    case Reason::TargetNotEmpty:
        return QStringLiteral("目标数据库中已经有数据表 %1：专家数据库只能转移到空的数据库中，目标数据库没有改变。")
            .arg(fact(0));
    case Reason::VersionsDiffer:
        return QStringLiteral("所选的专家数据库是版本 %1，现在的专家库是版本 %2，不能直接更新。").arg(fact(0), fact(1));
    }
    // This is reached only when the reason holds a value that no case names, since every case
    // returns.
    return QStringLiteral("数据库读写失败。");
}

QString describeDetail(const data::DbError& error) {
    // When there is a cause, this error's own detail is dropped. For example, if A is caused by B
    // and B by C, the result is describe(B), describe(C) and C's detail, joined by spaces.
    // trimmed() removes the trailing space left when C's detail is empty.
    if (const data::DbError* cause = error.cause())
        return (describe(*cause) + QLatin1Char(' ') + describeDetail(*cause)).trimmed();
    return error.detail();
}

Outcome failureOf(const data::DbError& error) { return Outcome::failed(describe(error), describeDetail(error)); }

} // namespace rules
