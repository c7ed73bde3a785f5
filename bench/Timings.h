#pragma once
// The timings of a benchmark's runs, shared by the benchmark programs.

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace bench {

// `runs` timings of `work`, in milliseconds, fastest first.
template <class F>
std::vector<double> timings(int runs, F work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

} // namespace bench
