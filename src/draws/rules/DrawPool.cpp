/*
 * Builds the pool a draw is made from and the texts a record keeps about it. buildPool takes the
 * register rows from buildCandidates, then drops experts already seated, experts whose company
 * matches an avoided one under companyKey, and experts drawn recently for other projects, counting
 * each exclusion. recentlyDrawn gathers experts from the link rows of other projects created since
 * a given day and from confirmed records that a RecordOwner for the target does not own.
 * describeConditions and describeAvoidance turn the conditions and the pool counts into text, and
 * avoidanceFor assembles the rules for a target.
 */
#include "draws/rules/DrawPool.h"

#include "data/ValueHelpers.h"
#include "draws/rules/DrawRecord.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace rules::draws {

QString companyKey(const QString& name) {
    // Example: " AB  Co " and "ab co" both become "abco"; removing every whitespace run also trims
    // the ends.
    QString folded = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    folded.remove(spaces);
    return folded;
}

RecordOwner::RecordOwner(const data::DataStore& store, DrawTarget target)
    : RecordOwner(store.drawRecord, std::move(target)) {}

// Only a saved project can have claimed records, so an unsaved target leaves m_claimed empty.
RecordOwner::RecordOwner(const data::CachedTable& records, DrawTarget target) : m_target(std::move(target)) {
    if (m_target.projectId.isEmpty())
        return;
    const int colKind = records.column(QStringLiteral("Kind"));
    const int colPro = records.column(QStringLiteral("pro_Id"));
    const int colEarlier = records.column(QStringLiteral("Earlier"));
    const QString saved = kindText(DrawKind::Saved);
    // Every save of this project adds the Ids listed in its Earlier column.
    for (qsizetype r = 0; r < records.count(); ++r)
        if (records.at(r, colKind) == saved && records.at(r, colPro) == m_target.projectId)
            for (const QString& id : splitIds(records.at(r, colEarlier)))
                m_claimed.insert(id);
}

bool RecordOwner::owns(const DrawRecord& r) const {
    if (!m_target.projectId.isEmpty())
        return r.projectId == m_target.projectId || m_claimed.contains(r.id);
    // An unsaved target with an empty draft token owns nothing, and a record that has a project Id
    // never belongs to an unsaved project.
    return !m_target.draft.isEmpty() && r.projectId.isEmpty() && r.draft == m_target.draft;
}

QSet<QString> recentlyDrawn(const data::DataStore& store, const DrawTarget& target, const QDateTime& since) {
    QSet<QString> ids;
    // The day is kept as yyyy-MM-dd text so that record times can be compared as strings; in that
    // format text order matches date order.
    const QString sinceDay = since.date().toString(QStringLiteral("yyyy-MM-dd"));
    // Saved projects: their creation day, as typed, compared as a date.
    const data::CachedTable& projects = store.projectMsg;
    const int colId = projects.column(QStringLiteral("Id"));
    const int colCreated = projects.column(QStringLiteral("create_time"));
    QSet<QString> recentProjects;
    for (qsizetype r = 0; r < projects.count(); ++r) {
        const QString id = projects.at(r, colId);
        // The target's own project never counts against itself.
        if (id == target.projectId)
            continue;
        // Only the first ten characters are parsed; a creation time not in yyyy-MM-dd form gives
        // an invalid date, and the project is not treated as recent.
        const QDate created =
            QDate::fromString(projects.at(r, colCreated).trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
        if (created.isValid() && created >= since.date())
            recentProjects.insert(id);
    }
    const data::CachedTable& links = store.linkProAppraise;
    const int colPro = links.column(QStringLiteral("pro_Id"));
    const int colExpert = links.column(QStringLiteral("User_Id"));
    for (qsizetype r = 0; r < links.count(); ++r)
        if (recentProjects.contains(links.at(r, colPro)))
            ids.insert(links.at(r, colExpert));
    // Records: draws kept for another project (or another unsaved one).
    const RecordOwner owner(store, target);
    const data::CachedTable& records = store.drawRecord;
    for (qsizetype r = 0; r < records.count(); ++r) {
        const DrawRecord rec = DrawRecord::fromValues(records.row(r));
        // Only confirmed records count. Removals and saves, which seat nobody new, are skipped,
        // and so is anything the target owns.
        if (rec.outcome != kConfirmed || rec.time.left(10) < sinceDay)
            continue;
        if (rec.kind == DrawKind::Removal || rec.kind == DrawKind::Saved)
            continue;
        if (owner.owns(rec))
            continue;
        for (const QString& id : rec.chosen)
            ids.insert(id);
    }
    return ids;
}

Pool buildPool(const data::DataStore& store, const draws::DrawConditions& conditions, const DrawTarget& target,
               const Avoidance& avoidance, const QDateTime& now) {
    Pool pool;
    const std::vector<qsizetype> meeting = draws::buildCandidates(store, conditions);
    pool.meetingConditions = qsizetype(meeting.size());
    const data::CachedTable& e = store.expertMsg;
    const int colId = e.column(QStringLiteral("Id"));
    const int colCompany = e.column(QStringLiteral("Company_name"));
    // Seated Ids and company keys go into sets for quick lookups; a blank company name folds to an
    // empty key and is dropped.
    QSet<QString> seated(avoidance.seated.begin(), avoidance.seated.end());
    QSet<QString> companies;
    for (const QString& c : avoidance.companies)
        if (const QString key = companyKey(c); !key.isEmpty())
            companies.insert(key);
    QSet<QString> recent;
    // With recentDays 7, projects and records from seven days before `now` onward are avoided;
    // with 0 the scan is skipped.
    if (avoidance.recentDays > 0)
        recent = recentlyDrawn(store, target, now.addDays(-avoidance.recentDays));
    // Many experts share a company: each distinct name is folded once.
    QHash<QString, bool> seen;
    // Results are memoized by raw company name, so companyKey runs once for each distinct name.
    auto avoided = [&](const QString& company) {
        auto it = seen.constFind(company);
        if (it == seen.constEnd())
            it = seen.insert(company, companies.contains(companyKey(company)));
        return *it;
    };
    pool.rows.reserve(meeting.size());
    // rows and ids stay parallel: ids[i] is the Id of rows[i].
    for (qsizetype r : meeting) {
        const QString id = e.at(r, colId);
        if (seated.contains(id)) {
            ++pool.bySeated;
            continue;
        }
        if (!companies.isEmpty() && avoided(e.at(r, colCompany))) {
            ++pool.byCompany;
            continue;
        }
        if (recent.contains(id)) {
            ++pool.byRecent;
            continue;
        }
        pool.rows.push_back(r);
        pool.ids << id;
    }
    return pool;
}

QString describeConditions(const data::DataStore& store, const draws::DrawConditions& c) {
    QStringList parts;
    auto add = [&](const QString& caption, const QString& value) {
        if (!value.isEmpty())
            parts << caption + QStringLiteral("：") + value;
    };
    // `offset` is passed to nameAtCode, and the expert type lookup passes 1. An unknown code is
    // shown alone, and a known one as its name followed by the code in brackets.
    auto named = [](const data::CachedTable& table, const QString& code, int offset = 0) {
        if (code.isEmpty())
            return QString();
        const QString name = data::nameAtCode(table, code, offset);
        return name.isEmpty() ? code : QStringLiteral("%1（%2）").arg(name, code);
    };
    add(QStringLiteral("专家姓名"), c.name);
    add(QStringLiteral("专家类别"), named(store.expertType, c.expertType, 1));
    add(QStringLiteral("参评类别"), named(store.resourceType, c.evalType));
    add(QStringLiteral("参评专业"), named(store.resourceIndustry, c.industry));
    add(QStringLiteral("省份"), named(store.resourceProvince, c.province));
    add(QStringLiteral("专家性质"), c.nature);
    // minStars k is shown as k+1 stars, so 1 reads as at least two.
    if (c.minStars > 0)
        add(QStringLiteral("专家星级"), QStringLiteral("至少%1星").arg(c.minStars + 1));
    return parts.isEmpty() ? QStringLiteral("无") : parts.join(QStringLiteral("；"));
}

QString describeAvoidance(const Avoidance& a, const Pool& pool) {
    QStringList companies;
    for (const QString& c : a.companies)
        if (!c.trimmed().isEmpty())
            companies << c.trimmed();
    QStringList parts;
    // The seated count is always listed, even when nobody was excluded.
    parts << QStringLiteral("本项目已选：排除 %1 人").arg(pool.bySeated);
    parts << (companies.isEmpty() ? QStringLiteral("回避单位：无")
                                  : QStringLiteral("回避单位（%1）：排除 %2 人")
                                        .arg(companies.join(QStringLiteral("、")))
                                        .arg(pool.byCompany));
    parts << (a.recentDays > 0 ? QStringLiteral("近 %1 天内已抽取：排除 %2 人").arg(a.recentDays).arg(pool.byRecent)
                               : QStringLiteral("近期已抽取：不限"));
    return parts.join(QStringLiteral("；"));
}

Avoidance avoidanceFor(const DrawTarget& target, const QStringList& seated, int recentDays) {
    Avoidance a;
    a.companies << target.client;
    a.companies << target.bidders;
    // A negative day count is clamped to 0, which turns the recent rule off.
    a.recentDays = qMax(0, recentDays);
    a.seated = seated;
    return a;
}

} // namespace rules::draws
