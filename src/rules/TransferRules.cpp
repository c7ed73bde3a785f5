/*
 * Runs the expert-register upload for the screen as two steps, each ending in an outcome:
 * readRegister turns the sheet read into records or a refusal, and uploadRegister replaces the
 * register with them. The cancel and failure texts both end by saying the old register is
 * unchanged.
 */
#include "rules/TransferRules.h"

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
    // A sheet that reads without error but has no rows is forbidden rather than failed, so its
    // message has no note about the kept register.
    if (rows.records.empty())
        return Outcome::forbidden(QStringLiteral("专家数据导入表为空。"));
    return Result<Records>(std::move(rows.records));
}

Outcome uploadRegister(data::DataStore& store, const Records& records, const ImportProgress& progress) {
    const Outcome written = attempt([&] {
        if (!replaceRegister(store, records, progress))
            return cancelled();
        store.hideExperts();
        return Outcome::done();
    });
    // Any failed outcome from the write is given the upload's failure text, with its own text as
    // the reason.
    return written.failed() ? failure(written.text()) : written;
}

} // namespace rules::transfer
