#pragma once
// Work the statistics share between two threads when the machine has two
// cores or more.

#include <QtGlobal>

#include <functional>
#include <system_error>
#include <thread>

namespace rules::stats {

// Runs `here` on this thread and `there` on a second one when the machine
// has two cores or more, one after the other when it has one or no thread
// can be started. The two must not write what the other reads.
template <class F, class G>
void atOnce(F&& here, G&& there) {
    std::thread second;
    if (std::thread::hardware_concurrency() > 1) {
        try {
            second = std::thread(std::ref(there));
        } catch (const std::system_error&) {
        }
    }
    here();
    if (second.joinable())
        second.join();
    else
        there();
}

// Where to cut `items` into two runs of about the same weight, one for each
// of two threads; no cut (the number of items) when they weigh too little to
// be worth sharing or the machine has one core.
template <class Items, class Weight>
size_t halfway(const Items& items, Weight weight) {
    constexpr qint64 kShared = 200'000;
    if (std::thread::hardware_concurrency() < 2)
        return items.size();
    qint64 total = 0;
    for (const auto& item : items)
        total += weight(item);
    if (total < kShared)
        return items.size();
    qint64 sum = 0;
    size_t split = 0;
    for (; split < items.size() && sum < total / 2; ++split)
        sum += weight(items[split]);
    return split;
}

} // namespace rules::stats
