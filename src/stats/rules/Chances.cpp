/*
 * Numeric helpers on plain doubles: adding cut-at-top distributions, summing their tails, and
 * Poisson, normal and beta-binomial tails. The tail functions step from one term to the next by a
 * recurrence rather than recomputing each term. They stop once a term falls below 1e-17 of the
 * running sum and keep the result within 0 and 1.
 */
#include "stats/rules/Chances.h"

#include <algorithm>
#include <cmath>

namespace rules::stats {

void addCounts(std::span<const double> a, std::span<const double> b, std::span<double> out) {
    Q_ASSERT(a.size() == out.size() && b.size() == out.size());
    std::fill(out.begin(), out.end(), 0.0);
    const auto top = qint64(out.size()) - 1;
    // Sums at or past top all land in the top bin, keeping its "top or more" meaning; with top 3,
    // x 2 and y 2 add to bin 3.
    for (qint64 x = 0; x <= top; ++x)
        if (a[size_t(x)] != 0)
            for (qint64 y = 0; y <= top; ++y)
                out[size_t(std::min(x + y, top))] += a[size_t(x)] * b[size_t(y)];
}

double tailFrom(std::span<const double> f, qint64 k) {
    double tail = 0;
    // A negative k is read as 0, which gives the whole mass.
    for (qint64 j = std::max<qint64>(k, 0); j < qint64(f.size()); ++j)
        tail += f[size_t(j)];
    return std::clamp(tail, 0.0, 1.0);
}

// By products for the small counts most experts have, in log space beyond,
// so a long history neither overflows nor underflows.
double poissonTerm(double mean, qint64 j) {
    // Within these limits e^-mean and the running product stay normal doubles.
    if (j <= 64 && mean <= 600) {
        double t = std::exp(-mean);
        for (qint64 i = 1; i <= j; ++i)
            t *= mean / double(i);
        return t;
    }
    return std::exp(-mean + double(j) * std::log(mean) - std::lgamma(double(j) + 1));
}

double poissonTail(double mean, qint64 k) {
    if (k <= 0)
        return 1;
    if (mean <= 0)
        return 0;
    auto term = [&](qint64 j) { return poissonTerm(mean, j); };
    double sum = 0;
    // Above the mean the terms fall from k upward, so the upper tail is summed directly. At or
    // below the mean, the lower tail is summed downward from k - 1 and taken from 1.
    if (double(k) > mean) {
        double t = term(k);
        for (qint64 j = k; t > sum * 1e-17; ++j) {
            sum += t;
            // P(j+1) = P(j) × mean / (j+1).
            t *= mean / double(j + 1);
        }
        return std::min(1.0, sum);
    }
    // At or below the mean: one less the terms below k, from k - 1 down.
    double t = term(k - 1);
    for (qint64 j = k - 1; j >= 0 && t > sum * 1e-17; --j) {
        sum += t;
        // P(j-1) = P(j) × j / mean; at j = 0 this gives 0, which ends the loop.
        t *= double(j) / mean;
    }
    return std::clamp(1 - sum, 0.0, 1.0);
}

void addPoisson(double mean, std::span<double> line) {
    if (line.empty())
        return;
    const auto top = qint64(line.size()) - 1;
    // With a single bin, or a mean that is not above 0 (NaN included, by the negated test), all
    // the mass goes to bin 0.
    if (top == 0 || !(mean > 0)) {
        line[0] += 1;
        return;
    }
    // From the mode, or the nearest bin to it, outwards until the terms no
    // longer count; the last bin takes what is left.
    const qint64 start = std::clamp<qint64>(qint64(mean), 0, top - 1);
    const double first = poissonTerm(mean, start);
    double placed = 0;
    double w = first;
    // The j == start test writes the start bin even when its term is tiny.
    for (qint64 j = start; j >= 0 && (w > 1e-18 || j == start); --j) {
        line[size_t(j)] += w;
        placed += w;
        w *= double(j) / mean;
    }
    w = first * mean / double(start + 1);
    for (qint64 j = start + 1; j < top && w > 1e-18; ++j) {
        line[size_t(j)] += w;
        placed += w;
        w *= mean / double(j + 1);
    }
    // The max keeps rounding from making the remainder negative.
    line[size_t(top)] += std::max(0.0, 1 - placed);
}

// For a mean of 2 and squares of 0.5: (1 − 0.135) / 2 × 0.5 ≈ 0.216.
double poissonBound(double mean, double squares) { return mean > 0 ? (1 - std::exp(-mean)) / mean * squares : 0; }

double normalTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// Continuity correction: "at least k" is read as above k − 0.5.
double normalAtLeast(qint64 k, double mean, double sd) { return normalTail((double(k) - 0.5 - mean) / sd); }

namespace {
double logBeta(double a, double b) { return std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b); }
} // namespace

double betaBinomialTail(qint64 n, qint64 k, double a, double b) {
    if (k <= 0)
        return 1;
    if (k > n)
        return 0;
    // log n!, the fixed part of each log binomial coefficient.
    const double logChooseN = std::lgamma(double(n) + 1);
    const double logNorm = logBeta(a, b);
    auto term = [&](qint64 j) {
        return std::exp(logChooseN - std::lgamma(double(j) + 1) - std::lgamma(double(n - j) + 1)
                        + logBeta(double(j) + a, double(n - j) + b) - logNorm);
    };
    double sum = 0;
    double previous = 0;
    for (qint64 j = k; j <= n; ++j) {
        const double t = term(j);
        sum += t;
        // Past the mode the terms only fall.
        if (t < previous && t <= sum * 1e-17)
            break;
        previous = t;
    }
    return std::min(1.0, sum);
}

} // namespace rules::stats
