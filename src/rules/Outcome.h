#pragma once
// What a rule returns to the screen that called it: done (with an optional
// message to show), refused (the Chinese message to show, and which input it
// is about), or failed (the database, file or workbook could not do it). The
// one route by which errors reach the screens: rules catch what the layers
// below throw and return it here (see Attempt.h); screens show it through the
// Prompter. The sheets return it too, so this header needs nothing but Qt.

#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

namespace rules {

// The refusal of an edit of a row someone else changed since it was loaded.
inline const QString kChangedByOthers = QStringLiteral("该记录已被其他用户修改，请刷新后再试。");

class Outcome {
public:
    enum class Kind { Done, Refused, Failed };
    // How a message is shown: as information or as an error.
    enum class Tone { Information, Critical };

    static Outcome done(QString message = {}) { return Outcome(Kind::Done, Tone::Information, std::move(message)); }
    // A refusal shown as information (a missing or wrong input) ...
    static Outcome refused(QString message, QString input = {}) {
        Outcome o(Kind::Refused, Tone::Information, std::move(message));
        o.m_input = std::move(input);
        return o;
    }
    // ... or as an error (the data does not allow it).
    static Outcome forbidden(QString message, QString input = {}) {
        Outcome o(Kind::Refused, Tone::Critical, std::move(message));
        o.m_input = std::move(input);
        return o;
    }
    static Outcome failed(QString message, QString detail = {}) {
        Outcome o(Kind::Failed, Tone::Critical, std::move(message));
        o.m_detail = std::move(detail);
        return o;
    }

    Kind kind() const { return m_kind; }
    Tone tone() const { return m_tone; }
    bool ok() const { return m_kind == Kind::Done; }
    bool refused() const { return m_kind == Kind::Refused; }
    bool failed() const { return m_kind == Kind::Failed; }
    // The text to show; for a failure with its reason on a further line.
    QString text() const { return m_detail.isEmpty() ? m_message : m_message + QLatin1Char('\n') + m_detail; }
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }
    // The input a refusal is about (a field name of the rule's input), so the
    // screen can put the focus there; empty when none.
    const QString& input() const { return m_input; }

private:
    Outcome(Kind kind, Tone tone, QString message) : m_kind(kind), m_tone(tone), m_message(std::move(message)) {}
    Kind m_kind;
    Tone m_tone;
    QString m_message;
    QString m_detail;
    QString m_input;
};

// An outcome with a value when it is done. Asking a result that holds no
// value (refused, failed) for its value is a fault of the caller: it throws
// std::logic_error in every build.
template <class T>
class Result {
public:
    Result(Outcome outcome) : m_outcome(std::move(outcome)) {}
    Result(T value, QString message = {}) : m_outcome(Outcome::done(std::move(message))), m_value(std::move(value)) {}

    bool ok() const { return m_outcome.ok(); }
    const Outcome& outcome() const { return m_outcome; }
    const T& value() const& { return held(*this); }
    T& value() & { return held(*this); }
    T&& value() && { return std::move(held(*this)); }

private:
    template <class Self>
    static auto& held(Self& self) {
        if (!self.m_value)
            throw std::logic_error("the value of a failed result was asked for: "
                                   + self.m_outcome.text().toStdString());
        return *self.m_value;
    }

    Outcome m_outcome;
    std::optional<T> m_value;
};

} // namespace rules
