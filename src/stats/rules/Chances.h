#pragma once
// The chances behind the fairness figures, on plain numbers: how many seats
// an expert wins when every draw gives him a chance of its own (a sum of
// independent trials, counted exactly or stood in for by a Poisson or a
// normal count), and how likely an account is to redraw as often as it did
// when its rate is only known from the other accounts.
//
// A distribution "cut at top" has top + 1 bins: bin j < top holds the chance
// of exactly j, bin top the chance of top or more.

#include <QtGlobal>

#include <span>

namespace rules::stats {

// One more independent trial of chance p for a distribution cut at its last
// bin (start from 1 in bin 0 and 0 elsewhere for no trials yet). Every step
// adds products of chances to products of chances, so a tail far below the
// rest keeps its precision (nothing is taken from 1).
inline void addTrial(std::span<double> f, double p) {
    const double q = 1 - p;
    if (f.size() < 2)
        return;
    const auto top = qint64(f.size()) - 1;
    f[size_t(top)] += p * f[size_t(top - 1)];
    for (qint64 j = top - 1; j >= 1; --j)
        f[size_t(j)] = f[size_t(j)] * q + f[size_t(j - 1)] * p;
    f[0] *= q;
}

// Into `out`: the distribution of the sum of two independent counts, `a` and
// `b`, all three cut at the same top (so of one size). `out` must not be
// either of the others.
void addCounts(std::span<const double> a, std::span<const double> b, std::span<double> out);

// The chance of k or more in a distribution cut at its last bin, k at most
// that bin; kept within 0 and 1 against rounding.
double tailFrom(std::span<const double> f, qint64 k);

// The chance that a Poisson count of mean `mean` (above 0) is exactly j.
double poissonTerm(double mean, qint64 j);
// The chance that a Poisson count of mean `mean` is at least k: 1 for k up to
// 0, else 0 for a mean of 0 or less.
double poissonTail(double mean, qint64 k);
// Adds to `line` the distribution of a Poisson count of mean `mean`, cut at
// its last bin.
void addPoisson(double mean, std::span<double> line);
// How far the Poisson tail of mean `mean` can lie from the exact tail of
// independent trials with that mean whose chances' squares add up to
// `squares`, at any count: (1 − e^−mean) / mean × squares.
double poissonBound(double mean, double squares);

// The chance that a standard normal value exceeds z.
double normalTail(double z);
// The chance that a count of mean `mean` and spread `sd` (above 0) is at
// least k, by the normal curve with a half count's correction.
double normalAtLeast(qint64 k, double mean, double sd);

// The chance of at least k successes in n trials whose common rate is not
// known but Beta(a, b) distributed (a, b above 0).
double betaBinomialTail(qint64 n, qint64 k, double a, double b);

} // namespace rules::stats
