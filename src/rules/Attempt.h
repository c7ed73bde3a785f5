#pragma once
// How the rules turn what the layers below throw into an outcome.

#include "rules/Outcome.h"

#include <functional>

namespace rules {

// Runs a piece of work and turns what the layers below throw (database
// failures, anything else) into a failed outcome. A piece of work the server
// gave up because another one ran at the same time (serialization failure,
// deadlock) is run again, up to kRetries times, before it is reported.
inline constexpr int kRetries = 3;
Outcome attempt(const std::function<Outcome()>& work);

template <class T>
Result<T> attemptValue(const std::function<Result<T>()>& work) {
    Result<T> result = Outcome::failed(QString());
    const Outcome o = attempt([&] {
        result = work();
        return result.outcome();
    });
    return o.failed() ? Result<T>(o) : result;
}

} // namespace rules
