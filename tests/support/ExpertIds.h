#pragma once
// Experts' Ids as the register numbers them ("000001"), for tests that name
// experts by their number.

#include "data/ValueHelpers.h"

#include <QStringList>

#include <initializer_list>

inline QString expertId(int n) { return data::PositionCode(n, 6); }
inline QStringList expertIds(std::initializer_list<int> numbers) {
    QStringList out;
    for (int n : numbers)
        out << expertId(n);
    return out;
}
