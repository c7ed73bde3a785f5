/*
 * Builds the slot lookups from the register. Six-digit Ids are indexed by value in a million-entry
 * table, and other Ids by trimmed text in a hash; for a duplicate Id the first row wins. Ids
 * outside the register get slots appended after the register's rows, with chance and tally grown
 * in step.
 */
#include "stats/rules/ExpertSlots.h"

namespace rules::stats {

namespace {
// Six-digit expert Ids are found by their value in a table of this size.
constexpr int kSixDigits = 1000000;
} // namespace

ExpertSlots::ExpertSlots(const data::CachedTable& experts) : m_register(experts.count()) {
    // -1 marks a six-digit value the register does not hold.
    m_bySix.assign(kSixDigits, -1);
    const int colId = experts.column(QStringLiteral("Id"));
    m_ids.reserve(size_t(m_register));
    for (qsizetype r = 0; r < m_register; ++r) {
        // The stored Id keeps its blanks; only the lookup keys are trimmed.
        m_ids.push_back(experts.at(r, colId));
        const QStringView id = QStringView(m_ids.back()).trimmed();
        const int six = id.size() == 6 ? data::sixDigitsAt(id.data()) : -1;
        if (six >= 0) {
            if (m_bySix[size_t(six)] < 0)
                m_bySix[size_t(six)] = int(r);
        } else if (!m_byText.contains(id.toString())) {
            m_byText.insert(id.toString(), int(r));
        }
    }
    // One Chance and one Tally per register row, indexed by slot.
    chance.resize(m_ids.size());
    tally.resize(m_ids.size());
}

int ExpertSlots::slotOf(QStringView id) {
    id = id.trimmed();
    if (id.size() == 6)
        if (const int six = data::sixDigitsAt(id.data()); six >= 0)
            return slotOfSix(six);
    const QString text = id.toString();
    if (const auto it = m_byText.constFind(text); it != m_byText.constEnd())
        return *it;
    if (const auto it = m_otherByText.constFind(text); it != m_otherByText.constEnd())
        return *it;
    // An unknown text Id gets its slot once; later lookups find it in m_otherByText.
    const int s = add(text);
    m_otherByText.insert(text, s);
    return s;
}

int ExpertSlots::otherSix(int value) {
    if (const auto it = m_otherBySix.constFind(value); it != m_otherBySix.constEnd())
        return *it;
    // The value is zero-padded to six digits, so 42 is stored as "000042".
    const int s = add(QString::number(value).rightJustified(6, QLatin1Char('0')));
    m_otherBySix.insert(value, s);
    return s;
}

int ExpertSlots::add(const QString& id) {
    const int s = count();
    m_ids.push_back(id);
    chance.emplace_back();
    tally.emplace_back();
    return s;
}

} // namespace rules::stats
