#pragma once
// Seeds for tests of draws: a fixed 256-bit seed per number, and a seed
// source that hands out one after the other, as the operating system would;
// and the chi-square measure the fairness tests hold draws to.

#include "draws/rules/DrawStream.h"

#include <functional>
#include <vector>

namespace testing {

inline rules::draws::Seed seedNo(quint64 n) {
    rules::draws::Seed seed{};
    for (int i = 0; i < 8; ++i)
        seed[size_t(i)] = std::uint8_t(n >> (8 * i));
    seed[31] = 0x5a;
    return seed;
}

inline std::function<rules::draws::Seed()> seedsFrom(quint64 first) {
    return [n = first]() mutable { return seedNo(n++); };
}

// Chi-square of observed counts against equal expected counts.
inline double chiSquare(const std::vector<qint64>& counts) {
    double total = 0;
    for (qint64 c : counts)
        total += double(c);
    const double expected = total / double(counts.size());
    double chi = 0;
    for (qint64 c : counts)
        chi += (double(c) - expected) * (double(c) - expected) / expected;
    return chi;
}
// The 0.999 quantile of chi-square with 19 degrees of freedom: a fair draw
// exceeds it once in a thousand seeds.
constexpr double kChi19 = 43.82;

} // namespace testing
