#pragma once
// Every expert the statistics name, by a dense slot, with what the pools
// and the records give him: the register's rows first (slot = row), then
// Ids that records name and the register no longer holds.

#include "data/CachedTable.h"
#include "data/SixDigits.h"
#include "stats/rules/FieldText.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <span>
#include <vector>

namespace rules::stats {

// What the pools give an expert: the sum of his chances and of their
// squares, and the number of pools. Every Id of every pool adds to one of
// these, so they are kept small enough for all of them to stay in the
// processor's cache.
struct Chance {
    double mean = 0;
    float squares = 0;
    qint32 pools = 0;
};

// What the records and grades say of an expert.
struct Tally {
    qint32 drawn = 0;
    qint32 seated = 0;
    qint32 removed = 0;
    qint32 graded = 0;
    qint32 points = 0;
    int lastDay = kNoDay;
    void drawnOn(int day) { lastDay = std::max(lastDay, day); }
};

class ExpertSlots {
public:
    // The register's rows of the expert table.
    explicit ExpertSlots(const data::CachedTable& experts);

    int count() const { return int(m_ids.size()); }
    bool inRegister(int slot) const { return slot < m_register; }
    bool hasOthers() const { return qsizetype(m_ids.size()) > m_register; }
    const QString& id(int slot) const { return m_ids[size_t(slot)]; }

    // The slot of an Id, a new one for an Id the register does not hold.
    int slotOfSix(int value) {
        const int s = m_bySix[size_t(value)];
        return Q_LIKELY(s >= 0) ? s : otherSix(value);
    }
    int slotOf(QStringView id);
    // The register's slot of an Id, -1 for an Id it does not hold. The
    // register's own lookups never change once built, so this may be read
    // on one thread while slots are added on another.
    int registerSlotOf(QStringView id) const {
        id = id.trimmed();
        if (id.size() == 6)
            if (const int six = data::sixDigitsAt(id.data()); six >= 0)
                return m_bySix[size_t(six)];
        return m_byText.value(id.toString(), -1);
    }

    // Calls f(slot) for each Id of a comma-joined list. Ids of six digits,
    // as the register numbers them, are read without a copy of their text.
    template <class F>
    void forEachIn(QStringView list, F&& f) {
        const QChar* p = list.data();
        const QChar* const end = p + list.size();
        while (p < end) {
            if (end - p >= 6 && (end - p == 6 || p[6] == u',')) {
                if (const int six = data::sixDigitsAt(p); six >= 0) {
                    f(slotOfSix(six));
                    p += 7;
                    continue;
                }
            }
            const QChar* q = p;
            while (q < end && *q != u',')
                ++q;
            if (const QStringView id = QStringView(p, q).trimmed(); !id.isEmpty())
                f(slotOf(id));
            p = q + 1;
        }
    }

    // The slots of Ids given by their six-digit values, into `out`; false,
    // with `out` of no use, when the register lacks one of them. Reads and
    // changes nothing else, so several threads may read at once.
    bool registerSlots(std::span<const qint32> values, std::vector<qint32>& out) const {
        out.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            if ((out[i] = m_bySix[size_t(values[i])]) < 0)
                return false;
        return true;
    }
    int registerSlot(qint32 value) const { return m_bySix[size_t(value)]; }

    std::vector<Chance> chance;
    std::vector<Tally> tally;

private:
    Q_DECL_COLD_FUNCTION Q_NEVER_INLINE int otherSix(int value);
    int add(const QString& id);

    qsizetype m_register;
    std::vector<QString> m_ids;
    // The register's Ids: by value for six digits, by text for the others.
    std::vector<int> m_bySix;
    QHash<QString, int> m_byText;
    // Ids the records name and the register does not hold.
    QHash<int, int> m_otherBySix;
    QHash<QString, int> m_otherByText;
};

} // namespace rules::stats
