#pragma once
// Checks of typed and imported values that several forms share: dates,
// mobile numbers, whole numbers, sex and new passwords. Each check of a
// value answers with what is wrong with it, in Chinese, to follow the words
// that name the field and the value (see typedProblem); nothing when the
// value is fine. An empty value is always fine here: whether a field is
// required is the form's rule.

#include "rules/Outcome.h"

#include <QDate>
#include <QString>
#include <optional>

namespace rules {

// A date as typed: a whole day, or only a month or a year. The forms taken:
// "1975-03-08", "1975/3/8", "1975.3.8", "1975年3月8日", "1975-03", "1975/3",
// "1975.03", "1975年3月", "1975" and "1975年"; blanks around the parts are
// allowed. The year has four digits, from 1900 on.
struct TypedDate {
    QDate first; // the first day the text may mean
    QDate last; // the last day (the same for a whole day)
};
std::optional<TypedDate> parseTypedDate(const QString& text);

// "“出生时间”填写的“1975年13月40日”" followed by `reason`: how a form names a
// refused value.
QString typedProblem(const QString& caption, const QString& text, const QString& reason);
// Refused with typedProblem(), about `input`, when `reason` is not empty;
// done otherwise.
Outcome refuseTyped(const QString& caption, const QString& text, const QString& reason, const QString& input);

// A date that must not lie after `today`: not a date, or in the future.
QString pastDateProblem(const QString& text, const QDate& today = QDate::currentDate());

// Ages an expert's birth date may give.
inline constexpr int kMinExpertAge = 18;
inline constexpr int kMaxExpertAge = 100;
// A birth date: a past date by which the person is between kMinExpertAge and
// kMaxExpertAge years old today (for a month or a year, some day of it gives
// such an age).
QString birthDateProblem(const QString& text, const QDate& today = QDate::currentDate());

// A mainland mobile number: 11 digits, the first a 1. Blanks and dashes
// typed between the digits ("138 0013 8000", "138-0013-8000") are allowed
// and left out of what is stored (see mobileDigits).
QString mobileProblem(const QString& text);
// The mobile number as stored: the typed text without blanks and dashes
// when it is a valid number, else the trimmed text unchanged.
QString mobileDigits(const QString& text);

// A whole number from `min` to `max` (half-width or full-width digits).
QString wholeNumberProblem(const QString& text, int min, int max);

// Sex is "男" or "女".
QString sexProblem(const QString& text);

// A new password: at least kMinPasswordLength characters and not the user
// name. Refused, about "password", with the reason; done when it is fine.
inline constexpr int kMinPasswordLength = 8;
Outcome checkNewPassword(const QString& user, const QString& password);

} // namespace rules
