#pragma once
// Seeds for tests of draws: a fixed 256-bit seed per number, and a seed
// source that hands out one after the other, as the operating system would.

#include "rules/DrawStream.h"

#include <functional>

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

} // namespace testing
