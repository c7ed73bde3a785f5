/*
 * Reads and writes the archive data of a project and deletes log rows. evaluations gathers, for
 * each of the project's link rows, the expert's name and star rating along with the stored grade
 * and comment. checkArchivable and firstUnevaluated gate archiveProject, which stores grades,
 * comments, stars and the archived status in one committed work unit. checkLogDeletion gates
 * deleteLogRows, which removes the chosen log rows in one unit. Both writers run inside attempt.
 */
#include "reports/rules/ReportRules.h"

#include "data/ValueHelpers.h"
#include "rules/Attempt.h"

namespace rules::reports {

namespace {
const QString kNoMatch = QStringLiteral("没有匹配的记录！");
const QString kId = QStringLiteral("Id");
} // namespace

std::vector<Evaluation> evaluations(const data::DataStore& store, const QString& projectId) {
    std::vector<Evaluation> out;
    const data::CachedTable& links = store.linkProAppraise;
    const data::CachedTable& experts = store.expertMsg;
    const int cPro = links.column(QStringLiteral("pro_Id"));
    for (qsizetype r = 0; r < links.count(); ++r) {
        if (links.at(r, cPro) != projectId)
            continue;
        Evaluation e;
        e.linkUserId = links.value(r, QStringLiteral("User_Id"));
        // A link whose User_Id is not in the expert register still yields an evaluation, with
        // expertId, name and star left empty.
        const qsizetype x = experts.find(kId, e.linkUserId);
        if (x >= 0) {
            e.expertId = e.linkUserId;
            e.name = experts.value(x, QStringLiteral("Name"));
            // The stored rating text becomes its 1-based position in starRatings, for example the
            // third entry gives "3". Text not in the list leaves star empty.
            const qsizetype star = data::starRatings().indexOf(experts.value(x, QStringLiteral("star_number")));
            if (star >= 0)
                e.star = QString::number(star + 1);
        }
        const QString grade = links.value(r, QStringLiteral("appraise_Id"));
        // A blank grade is given as "01".
        e.grade = grade.trimmed().isEmpty() ? QStringLiteral("01") : grade;
        e.comment = links.value(r, QStringLiteral("Appraise_Msg"));
        out.push_back(e);
    }
    return out;
}

Outcome checkArchivable(const data::DataStore& store, const QString& projectId) {
    const data::CachedTable& projects = store.projectMsg;
    // An empty Id counts as not found without a search.
    const qsizetype r = projectId.isEmpty() ? -1 : projects.find(kId, projectId);
    if (r < 0)
        return Outcome::forbidden(kNoMatch);
    // A project whose NewStatus is 未完成 is refused before any evaluation is checked.
    if (projects.value(r, QStringLiteral("NewStatus")) == QStringLiteral("未完成"))
        return Outcome::forbidden(QStringLiteral("此项目为新建未完成项目（还没有进行专家抽取），所以不能归档！"));
    return Outcome::done();
}

qsizetype firstUnevaluated(const std::vector<Evaluation>& evaluations) {
    for (size_t i = 0; i < evaluations.size(); ++i)
        if (evaluations[i].comment.trimmed().isEmpty())
            return qsizetype(i);
    return -1;
}

Outcome archiveProject(data::DataStore& store, const ArchiveInput& input) {
    const Outcome archivable = checkArchivable(store, input.projectId);
    if (!archivable.ok())
        return archivable;
    // Every evaluation needs a non-blank comment. The refusal is tagged "comment".
    if (firstUnevaluated(input.evaluations) >= 0)
        return Outcome::refused(QStringLiteral("请对所有专家进行评价。"), QStringLiteral("comment"));

    namespace T = data::tables;
    // Grades, comments, stars and the status go in together or not at all: a
    // row that is gone ends the work before anything is stored.
    auto write = [&](data::Work& work) {
        for (const Evaluation& e : input.evaluations) {
            // Each link row is matched by both project Id and expert Id.
            const data::Criteria link{{QStringLiteral("pro_Id"), input.projectId},
                                      {QStringLiteral("User_Id"), e.linkUserId}};
            if (work.update(T::linkProAppraise, link,
                            {{QStringLiteral("appraise_Id"), e.grade}, {QStringLiteral("Appraise_Msg"), e.comment}})
                == 0)
                return false;
        }
        for (const Evaluation& e : input.evaluations) {
            // star holds a 1-based position. An empty or non-numeric star gives 0 from toInt,
            // which the range check skips.
            const int s = e.star.toInt();
            // A drawn expert who has left the register keeps his grade and
            // comment; there is no rating to set.
            if (e.expertId.isEmpty() || s < 1 || s > data::starRatings().size())
                continue;
            if (work.update(T::expertMsg, {{kId, e.expertId}},
                            {{QStringLiteral("star_number"), data::starRatings().at(s - 1)}})
                == 0)
                return false;
        }
        // The write counts only if the status update hits the project row.
        return work.update(T::projectMsg, {{kId, input.projectId}}, {{QStringLiteral("Status"), archivedStatus()}}) > 0;
    };
    return attempt([&] {
        {
            data::Work work(store);
            // A failed write returns before commit. The inner scope ends the Work before the
            // success outcome is built.
            if (!write(work))
                return Outcome::forbidden(kNoMatch);
            work.commit();
        }
        return Outcome::done(QStringLiteral("归档成功。"));
    });
}

Outcome checkLogDeletion(const QStringList& ids) {
    if (ids.isEmpty())
        return Outcome::refused(QStringLiteral("请您至少选择一条记录！"));
    return Outcome::done();
}

Outcome deleteLogRows(data::DataStore& store, const QStringList& ids) {
    const Outcome checked = checkLogDeletion(ids);
    if (!checked.ok())
        return checked;
    return attempt([&] {
        {
            data::Work work(store);
            // Each Id must remove a row. One missing Id returns before commit, with the outcome
            // "没有匹配的记录！".
            for (const QString& id : ids)
                if (work.remove(data::tables::linkExpertSeldel, {{kId, id}}) == 0)
                    return Outcome::forbidden(kNoMatch);
            work.commit();
        }
        return Outcome::done();
    });
}

} // namespace rules::reports
