/*
 * Turns a database error into a failed outcome with the error's own message and detail, and any
 * other exception into a general failure.
 */
#include "rules/Outcome.h"

#include "data/Database.h"

namespace rules {

Outcome attempt(const std::function<Outcome()>& work) {
    try {
        return work();
    } catch (const data::DbError& e) {
        return Outcome::failed(e.message(), e.detail());
    } catch (const std::exception& e) {
        return Outcome::failed(QStringLiteral("操作失败：%1").arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace rules
