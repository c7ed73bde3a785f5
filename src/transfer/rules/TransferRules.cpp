#include "transfer/rules/TransferRules.h"

#include "rules/Attempt.h"

namespace rules::transfer {

namespace {
const QString kRegisterKept = QStringLiteral("原有的专家数据没有改变。");

Outcome cancelled() { return Outcome::refused(QStringLiteral("上传初始专家数据已取消。") + kRegisterKept); }

Outcome failure(const QString& reason) {
    return Outcome::failed(QStringLiteral("上传初始专家数据操作失败.\n%1\n%2").arg(reason, kRegisterKept));
}
} // namespace

Result<Records> readRegister(const QString& path, const ImportStamp& stamp, const ImportProgress& progress) {
    ImportRows rows = readImportSheet(path, stamp, progress);
    if (rows.cancelled)
        return cancelled();
    if (!rows.error.isEmpty())
        return failure(rows.error);
    if (rows.records.empty())
        return Outcome::forbidden(QStringLiteral("专家数据导入表为空。"));
    return Result<Records>(std::move(rows.records), rows.leftOutNote());
}

Result<RegisterChange> previewUpload(data::DataStore& store, const Records& records) {
    Result<RegisterChange> preview = Outcome::failed(QString());
    const Outcome read = attempt([&] {
        data::Work work(store); // only read; it rolls back
        preview = planRegister(work, records).change;
        return Outcome::done();
    });
    return read.failed() ? Result<RegisterChange>(failure(read.text())) : preview;
}

QString uploadQuestion(const RegisterChange& change, const QString& note) {
    QString text = QStringLiteral("专家数据导入表中有 %1 位专家。\n").arg(change.sheet);
    text += change.retired == 0
                ? QStringLiteral("上传后，现在专家库中的 %1 位专家将全部被它们代替。\n").arg(change.before)
                : QStringLiteral("上传后，现在专家库中的 %1 位专家将被它们代替，项目、日志或抽取结果中用到的专家除外。\n")
                      .arg(change.before);
    text += QStringLiteral("其中 %1 位现有专家按导入表更新，新增 %2 位专家。\n"
                           "不在导入表中的现有专家：%3 位在项目、日志或抽取结果中用到，将保留并设为“停用”；%4 位将被删除。\n")
                .arg(change.updated)
                .arg(change.added)
                .arg(change.retired)
                .arg(change.removed);
    if (!note.isEmpty())
        text += note + QLatin1Char('\n');
    return text + QStringLiteral("是否继续上传？");
}

Outcome uploadRegister(data::DataStore& store, const Records& records, const ImportProgress& progress) {
    const Outcome written = attempt([&] {
        if (!replaceRegister(store, records, progress))
            return cancelled();
        return Outcome::done();
    });
    return written.failed() ? failure(written.text()) : written;
}

} // namespace rules::transfer
