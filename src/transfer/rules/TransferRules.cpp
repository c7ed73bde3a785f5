/*
 * Runs the upload of an expert register in the order the screen follows it: readRegister turns the
 * sheet's rows into records, previewUpload counts the change inside a piece of work that is never
 * committed, uploadQuestion builds the question from those counts, and uploadRegister writes. The
 * upload first keeps the current register as a copy, then replaces it, and removes that copy again
 * on every path except success. Every outcome that is not done ends with kRegisterKept, so the
 * user is told the old register still stands.
 */
#include "transfer/rules/TransferRules.h"

#include "rules/Attempt.h"
#include "rules/DbMessages.h"
#include "transfer/rules/DatabaseFile.h"
#include "transfer/rules/TransferFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace rules::transfer {

namespace {
// Appended to both the cancelled and the failed texts below, so every unfinished step ends by
// saying the old register was left as it was.
const QString kRegisterKept = QStringLiteral("原有的专家数据没有改变。");

Outcome cancelled() { return Outcome::refused(QStringLiteral("上传初始专家数据已取消。") + kRegisterKept); }

Outcome failure(const QString& reason) {
    return Outcome::failed(QStringLiteral("上传初始专家数据操作失败.\n%1\n%2").arg(reason, kRegisterKept));
}
} // namespace

// The checks run in a fixed order: a stopped read is refused even if it also recorded an error,
// and a wrong sheet is forbidden with the sheet's own text rather than wrapped as a failure.
Result<Records> readRegister(const QString& path, const ImportStamp& stamp, const ImportProgress& progress) {
    ImportRows rows = readImportSheet(path, stamp, progress);
    if (rows.cancelled)
        return cancelled();
    if (rows.wrongSheet)
        return Outcome::forbidden(rows.error);
    if (!rows.error.isEmpty())
        return failure(rows.error);
    if (rows.records.empty())
        return Outcome::forbidden(QStringLiteral("专家数据导入表为空。"));
    // leftOutNote() travels as the result's message; the screen passes it on to uploadQuestion().
    return Result<Records>(std::move(rows.records), rows.leftOutNote());
}

Result<RegisterChange> previewUpload(data::DataStore& store, const Records& records) {
    // Stays a failure with empty text unless planRegister() returns inside the attempt.
    Result<RegisterChange> preview = Outcome::failed(QString());
    const Outcome read = attempt([&] {
        data::Work work(store); // only read; it rolls back
        preview = planRegister(work, records).change;
        return Outcome::done();
    });
    // A failed read is given the upload heading and kRegisterKept; otherwise the preview set
    // inside the attempt is returned.
    return read.failed() ? Result<RegisterChange>(failure(read.text())) : preview;
}

QString uploadQuestion(const RegisterChange& change, const QString& note) {
    QString text = QStringLiteral("专家数据导入表中有 %1 位专家。\n").arg(change.sheet);
    // With retired 0 and before 300, the line says all 300 experts are replaced; with any retired
    // expert it names the exceptions kept for projects, logs or draw results.
    text += change.retired == 0
                ? QStringLiteral("上传后，现在专家库中的 %1 位专家将全部被它们代替。\n").arg(change.before)
                : QStringLiteral("上传后，现在专家库中的 %1 位专家将被它们代替，项目、日志或抽取结果中用到的专家除外。\n")
                      .arg(change.before);
    // The chained arg() calls fill %1 to %4 in order: updated, added, retired, removed.
    text += QStringLiteral("其中 %1 位现有专家按导入表更新，新增 %2 位专家。\n"
                           "不在导入表中的现有专家：%3 位在项目、日志或抽取结果中用到，将保留并设为“停用”；%4 位将被删除。\n")
                .arg(change.updated)
                .arg(change.added)
                .arg(change.retired)
                .arg(change.removed);
    // The note is added on its own line only when readRegister() gave one.
    if (!note.isEmpty())
        text += note + QLatin1Char('\n');
    return text + QStringLiteral("是否继续上传？");
}

namespace {

// A free name in `folder` for the copy kept before an upload.
QString keptPath(const QString& folder, const QDateTime& now) {
    return ::transfer::keptCopyPath(folder, QStringLiteral("导入前备份"), now);
}

// Keeps the register as it is now: a copy of the database file beside it,
// or the register on the server as a file in the application folder.
// Returns the copy's path; throws transfer::FileError or data::DbError.
QString keepRegister(const data::DataStore& store, const QDateTime& now) {
    // On a server the copy goes into the application folder; for a file it goes into the folder
    // holding the database file.
    if (store.onServer()) {
        const QString kept = keptPath(store.paths().folder(), now);
        ::transfer::backupServer(store.serverUrl(), store.key(), kept, store.account());
        return kept;
    }
    const QString database = store.paths().database();
    const QString kept = keptPath(QFileInfo(database).absolutePath(), now);
    ::transfer::backupDatabase(database, store.key(), kept);
    return kept;
}

} // namespace

Outcome uploadRegister(data::DataStore& store, const Records& records, const ImportProgress& progress,
                       const QDateTime& now) {
    // If keepRegister() throws, the function returns before the guard below exists, so no file is
    // removed.
    QString kept;
    try {
        kept = keepRegister(store, now);
    } catch (const ::transfer::FileError& e) {
        return failure(QStringLiteral("上传前无法保存现在的专家库：%1").arg(e.message()));
    } catch (const data::DbError& e) {
        return failure(QStringLiteral("上传前无法保存现在的专家库：%1").arg(rules::describe(e)));
    }
    // An upload that did not happen needs no copy.
    auto dropKept = qScopeGuard([&] { QFile::remove(kept); });
    // A false return from replaceRegister() is what a stopped progress gives, and it is reported
    // as the cancelled refusal.
    const Outcome written = attempt([&] {
        if (!replaceRegister(store, records, progress))
            return cancelled();
        return Outcome::done();
    });
    // Failures get the upload heading and kRegisterKept; a refusal such as the cancel already
    // carries its text and is returned as it is.
    if (!written.ok())
        return written.failed() ? failure(written.text()) : written;
    // Dismissed only after the write succeeded, so the copy survives exactly when the register was
    // replaced.
    dropKept.dismiss();
    return Outcome::done(
        QStringLiteral("上传初始专家数据处理完成！\n原来的专家库已保存为：%1").arg(::transfer::shownPath(kept)));
}

} // namespace rules::transfer
