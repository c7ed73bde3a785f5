/*
 * Carries out the project changes. Each public operation first checks the actor and its inputs,
 * then writes inside attempt or attemptValue, in one data::Work that is committed only after every
 * step inside it has passed. A check that fails inside the Work returns before the commit. Saving
 * and completing both add link rows, replace the bidders row and record the draws through
 * draws::recordSaved, then append any anchor-log warning to the success text.
 */
#include "projects/rules/ProjectRules.h"

#include "experts/rules/ExpertLog.h"
#include "data/ValueHelpers.h"
#include "draws/rules/DrawRules.h"
#include "rules/Attempt.h"
#include "rules/FieldLimits.h"

#include <algorithm>

namespace rules::projects {

namespace {
const QString kId = QStringLiteral("Id");
const QString kNoRecord = QStringLiteral("没有匹配的记录！");
const QString kPickOne = QStringLiteral("请您至少选择一条记录！");
const QString kNoName = QStringLiteral("请输入项目名称！");

// Nothing is opened for an empty list; each expert gets project Id, expert Id, "正选" and two
// single-space fields.
void addLinks(data::Work& work, const QString& projectId, const DrawnList& drawn) {
    if (drawn.empty())
        return;
    data::RowInserter links = work.inserter(data::tables::linkProAppraise);
    for (const DrawnExpert& expert : drawn)
        links.add({projectId, expert.id, QStringLiteral("正选"), QStringLiteral(" "), QStringLiteral(" ")});
}

// The project's old bidders row is removed first. A new one holding all companies joined by
// newlines is inserted only when there is at least one company.
void storeBidders(data::Work& work, const QString& projectId, const QStringList& bidders) {
    work.remove(data::tables::projectBidder, {{QStringLiteral("pro_Id"), projectId}});
    if (!bidders.isEmpty())
        work.insert(data::tables::projectBidder, {projectId, bidders.join(QLatin1Char('\n'))});
}

} // namespace

// For an entry with only a name and with experts drawn, this gives the name, five blanks, "0000",
// three blanks and "完成", each blank being what data::orBlank returns.
QStringList projectRecord(const ProjectEntry& e, bool expertsDrawn) {
    return {e.name,
            data::orBlank(e.section),
            data::orBlank(e.createTime),
            data::orBlank(e.finishTime),
            data::orBlank(e.creator),
            data::orBlank(e.manager),
            e.departmentId.isEmpty() ? QStringLiteral("0000") : e.departmentId,
            data::orBlank(e.client),
            data::orBlank(e.description),
            data::orBlank(e.status),
            expertsDrawn ? QStringLiteral("完成") : QStringLiteral("未完成")};
}

namespace {
// `done`, followed by the anchor log's warning when the head of the chain
// could not be written to it.
QString withAnchorWarning(const data::DataStore& store, const QString& done) {
    const QString warning = draws::anchorHead(store);
    // An empty warning leaves `done` unchanged; otherwise the warning follows on a new line.
    return warning.isEmpty() ? done : done + QLatin1Char('\n') + warning;
}
} // namespace

namespace {
const QString kRemoveThem = QStringLiteral("\n请从抽取的专家中删除他们，再抽取或递补其他专家后保存。");

Outcome checkBidders(const QStringList& bidders) {
    return checkLength(data::tables::projectBidder, QStringLiteral("Bidders"), bidders.join(QLatin1Char('\n')),
                       QStringLiteral("投标单位"));
}

// The typed texts of a new project against their fields: one too long is
// refused, naming it, rather than cut when it is written.
Outcome checkLengths(const ProjectEntry& e) {
    using data::tables::projectMsg;
    // Each entry pairs a typed text with its project_msg field, the caption a refusal names and
    // the input it points to; `typed` refers into `e`.
    const struct {
        const QString& typed;
        const char* field;
        const char16_t* caption;
        QString input;
    } texts[] = {{e.name, "Project_name", u"项目名称", kNameInput},
                 {e.section, "biaoduan_name", u"标段名称", QStringLiteral("txtDis(1)")},
                 {e.client, "client_name", u"业主名称", QStringLiteral("txtDis(2)")},
                 {e.description, "Description", u"描述", QStringLiteral("txtDis(9)")}};
    // The first text that does not fit is returned, so one refusal names only one text; the
    // bidders are checked last.
    for (const auto& t : texts)
        if (Outcome fits = checkLength(projectMsg, QString::fromLatin1(t.field), t.typed,
                                       QString::fromUtf16(t.caption), t.input);
            !fits.ok())
            return fits;
    return checkBidders(e.bidders);
}
} // namespace

Result<QString> saveNewProject(data::DataStore& store, const ProjectEntry& entry, const DrawnList& drawn) {
    if (entry.name.isEmpty())
        return Outcome::refused(kNoName, kNameInput);
    if (Outcome fits = checkLengths(entry); !fits.ok())
        return fits;
    // The availability check runs in the same Work as the writes, and a refusal returns before
    // commit. The Id comes from work.nextId, and the Work's scope ends before the anchor warning
    // is read.
    return attemptValue<QString>([&]() -> Result<QString> {
        QString id;
        {
            data::Work work(store);
            if (const auto gone = experts::unavailableExperts(work, store, idsOf(drawn)); !gone.empty())
                return Outcome::refused(experts::unavailableText(gone) + kRemoveThem);
            id = work.nextId(data::tables::projectMsg);
            work.insert(data::tables::projectMsg, QStringList{id} + projectRecord(entry, !drawn.empty()));
            addLinks(work, id, drawn);
            storeBidders(work, id, entry.bidders);
            draws::recordSaved(work, store, entry.creator, entry.draft, id, idsOf(drawn));
            work.commit();
        }
        return {id, withAnchorWarning(store, QStringLiteral("增加成功。"))};
    });
}

Outcome completeProject(data::DataStore& store, const Actor& actor, const QString& projectId, const QString& shownName,
                        const DrawnList& drawn, const QStringList& bidders) {
    // The checks run before any write: role first, then name, at least one drawn expert, and the
    // bidders' length.
    if (!mayManageProjects(actor))
        return Outcome::forbidden(managerOnlyText());
    if (shownName.isEmpty())
        return Outcome::refused(kNoName, kNameInput);
    if (drawn.empty())
        return Outcome::refused(QStringLiteral("请进行专家抽取。"));
    if (Outcome fits = checkBidders(bidders); !fits.ok())
        return fits;
    return attempt([&] {
        {
            data::Work work(store);
            // Completed only once: another operator completing it at the same
            // time finds it no longer unfinished.
            const data::EditResult edit = work.updateExpecting(
                data::tables::projectMsg, projectId, {{QStringLiteral("NewStatus"), QStringLiteral("未完成")}},
                {{QStringLiteral("NewStatus"), QStringLiteral("完成")}});
            // Gone means no project has this Id; Changed means the row no longer holds the
            // expected "未完成".
            if (edit == data::EditResult::Gone)
                return Outcome::forbidden(kNoRecord);
            if (edit == data::EditResult::Changed)
                return Outcome::forbidden(kChangedByOthers);
            // Checked after the status update but before commit, so a refusal here leaves nothing
            // committed.
            if (const auto gone = experts::unavailableExperts(work, store, idsOf(drawn)); !gone.empty())
                return Outcome::refused(experts::unavailableText(gone) + kRemoveThem);
            addLinks(work, projectId, drawn);
            storeBidders(work, projectId, bidders);
            draws::recordSaved(work, store, actor.account, {}, projectId, idsOf(drawn));
            work.commit();
        }
        return Outcome::done(withAnchorWarning(store, QStringLiteral("增加成功。")));
    });
}

Outcome logDrawn(data::DataStore& store, const DrawnList& picked) {
    if (picked.empty())
        return Outcome::refused(kPickOne);
    return experts::writeTakenLog(store, idsOf(picked), QStringLiteral("被抽取"));
}

Outcome removeDrawn(data::DataStore& store, DrawnList& drawn, qsizetype row) {
    // An out-of-range row, including a negative one, is done without writing anything.
    if (row < 0 || row >= qsizetype(drawn.size()))
        return Outcome::done();
    const Outcome logged = experts::writeLog(store, {drawn[size_t(row)].id}, QStringLiteral("被删除"));
    // The expert leaves the list only once his removal is logged, so list and log agree.
    if (logged.ok())
        drawn.erase(drawn.begin() + row);
    return logged;
}

// Splits on newlines, trims each line and drops empty ones, so "A\n  \n B " gives "A" and "B".
QStringList biddersOf(const QString& typed) {
    QStringList out;
    for (const QString& line : typed.split(QLatin1Char('\n')))
        if (const QString t = line.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

QStringList storedBidders(const data::DataStore& store, const QString& projectId) {
    // The stored text was joined with newlines by storeBidders, and is split back here into one
    // company per line.
    return biddersOf(store.projectBidder.lookup(QStringLiteral("pro_Id"), projectId, QStringLiteral("Bidders")));
}

bool mayManageProjects(const Actor& actor) { return actor.is(Role::ProjectManager); }

Outcome checkWithdrawal(const data::DataStore& store, const Actor& actor, const QStringList& ids) {
    if (!mayManageProjects(actor))
        return Outcome::forbidden(managerOnlyText());
    if (ids.isEmpty())
        return Outcome::refused(kPickOne);
    // Each project's stored creator must equal the actor's account; the first one that differs
    // forbids the whole withdrawal.
    for (const QString& id : ids)
        if (store.projectMsg.lookup(kId, id, QStringLiteral("creator")) != actor.account)
            return Outcome::forbidden(QStringLiteral("项目经理只能撤自己所建立的项目。请您选择“建项人”是您的项目！"));
    return Outcome::done();
}

Outcome withdrawProjects(data::DataStore& store, const Actor& actor, const QStringList& ids) {
    if (Outcome checked = checkWithdrawal(store, actor, ids); !checked.ok())
        return checked;
    return attempt([&] {
        bool missing = false;
        {
            data::Work work(store);
            // The first Id that updates no row stops the loop, and the Work is left uncommitted,
            // so none of its updates is committed.
            for (const QString& id : ids)
                if (work.update(data::tables::projectMsg, {{kId, id}},
                                {{QStringLiteral("Status"), QStringLiteral("已撤项")}})
                    == 0) {
                    missing = true;
                    break;
                }
            if (!missing)
                work.commit();
        }
        if (missing) // the list shows what the file holds
            store.catchUp({data::tables::projectMsg.name});
        return missing ? Outcome::forbidden(kNoRecord) : Outcome::done();
    });
}

} // namespace rules::projects
