#pragma once
// Filters over the cached experts. They return row numbers into the cache
// snapshot they were given; the screens' lists read the shown values from
// that snapshot on demand, so a filter over the whole register copies nothing.

#include "data/DataStore.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace rules::experts {

using RowNumbers = std::vector<qsizetype>;

inline QString allItem() { return QStringLiteral("全部"); }

// The twelve criteria of the advanced search, in their order.
enum Criterion {
    CName,
    CStatus,
    CNature,
    CStar,
    CSex,
    CDegree,
    CArea,
    CProvince,
    CCategory,
    CEvalType,
    CIndustry,
    CTitle,
    CriterionCount
};
// A criterion text that no expert meets (the search starts with it everywhere).
inline QString noRecord() { return QStringLiteral("NoRecord"); }
// The expert_msg field a criterion compares.
QString criterionField(int criterion);

// The compared columns of one cache snapshot in compact form: each distinct
// text of a compared column gets a small number, stored row by row, and the
// names lie one after the other in one text. A filter then reads a short run
// of memory per expert instead of texts scattered over the heap. Built once
// per snapshot; it keeps its snapshot alive.
class ExpertIndex {
public:
    explicit ExpertIndex(const data::CachedTable& experts);
    // True while `experts` is the snapshot this index was built from.
    bool covers(const data::CachedTable& experts) const;
    const data::CachedTable& experts() const { return m_experts; }
    qsizetype count() const { return m_experts.count(); }

    // The number of a criterion's text in its column; -1 when no row holds it.
    qint64 idOf(int criterion, const QString& text) const;
    quint32 id(qsizetype row, int criterion) const { return m_ids[size_t(row * kSlots + criterion - 1)]; }
    QStringView name(qsizetype row) const {
        return QStringView(m_names).mid(m_nameStart[size_t(row)],
                                        m_nameStart[size_t(row) + 1] - m_nameStart[size_t(row)]);
    }

private:
    static constexpr int kSlots = CriterionCount - 1; // every criterion but the name
    data::CachedTable m_experts;
    std::vector<quint32> m_ids;
    std::vector<QHash<QString, quint32>> m_numbers;
    QString m_names;
    std::vector<qsizetype> m_nameStart;
};

// Criteria texts by number; an empty text sets no criterion. CName is the part
// of the name ("*" + part + "*", wildcards work); CStar holds the chosen level
// "0".."4" (one star and above .. five stars), any other text meets nobody;
// the others hold the text or code the expert's field must equal.
RowNumbers searchExperts(const ExpertIndex& index, const QStringList& criteria);

// The expert list's filter: names containing `name`, and `status` unless it is
// "全部". An empty name sets no condition.
RowNumbers filterExperts(const ExpertIndex& index, const QString& name, const QString& status);

// The cached link_pro_appraise rows of an expert, in cache order.
RowNumbers participationLinks(const data::CachedTable& links, const QString& expertId);

// Row of an expert in the register cache by its Id, or -1. The register is
// kept in numeric Id order, so this is a binary search.
qsizetype findExpertRow(const data::CachedTable& experts, const QString& id);

} // namespace rules::experts
