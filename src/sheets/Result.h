#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace sheets {

// The outcome of an operation that can fail on bad input: either a value or an
// error text in Chinese that the caller can show to the user as it is.
template <typename T>
class [[nodiscard]] Result {
public:
    // A successful result holding `value`.
    Result(T value) : m_value(std::move(value)) {}

    // A failed result carrying the user-facing error text.
    static Result failure(QString error) {
        Result r;
        r.m_error = std::move(error);
        return r;
    }

    // True when the operation succeeded and value() may be used.
    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only valid when ok() is true.
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }

    // The error text; empty when ok() is true.
    const QString& error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_error;
};

// A result without a value: success, or an error text.
template <>
class [[nodiscard]] Result<void> {
public:
    // A successful result.
    static Result success() { return Result(); }

    // A failed result carrying the user-facing error text.
    static Result failure(QString error) {
        Result r;
        r.m_error = error.isEmpty() ? QStringLiteral("未知错误") : std::move(error);
        return r;
    }

    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    Result() = default;
    QString m_error;
};

} // namespace sheets
