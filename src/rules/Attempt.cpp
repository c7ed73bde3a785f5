/*
 * Runs a piece of work and turns every exception into an outcome, running the work again after a
 * growing pause while the database reports a conflict.
 */
#include "rules/Attempt.h"

#include "data/Database.h"
#include "rules/DbMessages.h"

#include <QThread>

namespace rules {

Outcome attempt(const std::function<Outcome()>& work) {
    for (int tried = 0;; ++tried) {
        try {
            return work();
        } catch (const data::DbError& e) {
            if (e.kind() == data::DbError::Kind::Conflict && tried < kRetries) {
                // The pauses are 20, 40 and 60 ms, so the work runs at most four times before a
                // conflict is reported.
                QThread::msleep(20 * (tried + 1));
                continue;
            }
            return failureOf(e);
        } catch (const std::exception& e) {
            return Outcome::failed(QStringLiteral("操作失败：%1").arg(QString::fromLocal8Bit(e.what())));
        }
    }
}

} // namespace rules
