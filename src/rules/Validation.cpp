/*
 * Checks the values typed into forms: dates that may give only a year or a month, birth dates
 * against the allowed ages, mobile numbers, whole numbers within a range, sex, and new passwords.
 * The date, mobile, whole-number and sex checks return the message to show, or an empty string
 * when the text is blank or acceptable. parseTypedDate turns a date into the first and last day it
 * can mean, and the past-date and birth-date checks build on that span.
 */
#include "rules/Validation.h"

#include <QRegularExpression>

namespace rules {

namespace {

// Full-width digits and date separators as their half-width forms, blanks
// (full-width ones too) left out unless `keepBlanks`.
QString normalized(const QString& text, bool keepBlanks = false) {
    QString out;
    out.reserve(text.size());
    // The text is trimmed first, so only inner blanks are affected by keepBlanks; for example
    // "１９７５－０３" becomes "1975-03".
    for (QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            out += QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0D)
            out += u'-';
        else if (u == 0xFF0F)
            out += u'/';
        else if (u == 0xFF0E)
            out += u'.';
        else if (keepBlanks || !c.isSpace())
            out += c;
    }
    return out;
}

// Whole years from `birth` to `today`.
int ageOn(const QDate& birth, const QDate& today) {
    int age = today.year() - birth.year();
    // A birthday not yet reached this year takes one off: born 1975-03-08, on 2025-03-07 the age
    // is 49.
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --age;
    return age;
}

} // namespace

std::optional<TypedDate> parseTypedDate(const QString& text) {
    // The back-reference \2 makes the day use the same separator as the month, so "1975-3/8"
    // matches neither pattern.
    static const QRegularExpression separated(QStringLiteral(R"(^(\d{4})(?:([-/.])(\d{1,2})(?:\2(\d{1,2}))?)?$)"));
    static const QRegularExpression chinese(QStringLiteral(R"(^(\d{4})年(?:(\d{1,2})月(?:(\d{1,2})日)?)?$)"));
    const QString t = normalized(text);
    // A part not given is -1; a part given as 0 is no date.
    auto part = [](const QString& digits) { return digits.isEmpty() ? -1 : digits.toInt(); };
    int year = 0, month = -1, day = -1;
    if (const QRegularExpressionMatch m = separated.match(t); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = part(m.captured(3));
        day = part(m.captured(4));
    } else if (const QRegularExpressionMatch c = chinese.match(t); c.hasMatch()) {
        year = c.captured(1).toInt();
        month = part(c.captured(2));
        day = part(c.captured(3));
    } else {
        return std::nullopt;
    }
    if (year < 1900)
        return std::nullopt;
    if (month < 0)
        return TypedDate{QDate(year, 1, 1), QDate(year, 12, 31)};
    if (month < 1 || month > 12)
        return std::nullopt;
    const QDate firstOfMonth(year, month, 1);
    if (day < 0)
        return TypedDate{firstOfMonth, firstOfMonth.addMonths(1).addDays(-1)};
    const QDate date(year, month, day);
    // A day that the month lacks, such as 0 or 2023-02-30, gives no date.
    if (!date.isValid())
        return std::nullopt;
    return TypedDate{date, date};
}

QString typedProblem(const QString& caption, const QString& text, const QString& reason) {
    return QStringLiteral("“%1”填写的“%2”%3").arg(caption, text.trimmed(), reason);
}

Outcome refuseTyped(const QString& caption, const QString& text, const QString& reason, const QString& input) {
    if (reason.isEmpty())
        return Outcome::done();
    return Outcome::refused(typedProblem(caption, text, reason), input);
}

QString pastDateProblem(const QString& text, const QDate& today) {
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<TypedDate> date = parseTypedDate(text);
    if (!date)
        return QStringLiteral("不是有效的日期。请按 1975-03-08、1975/3/8 或 1975年3月8日 的样式填写，"
                              "也可以只填年月（1975-03）或年份（1975）。");
    // The first day is compared, so a year or month that has already begun is not treated as later
    // than today.
    if (date->first > today)
        return QStringLiteral("晚于今天，请检查。");
    return {};
}

QString birthDateProblem(const QString& text, const QDate& today) {
    if (QString problem = pastDateProblem(text, today); !problem.isEmpty())
        return problem;
    if (text.trimmed().isEmpty())
        return {};
    // pastDateProblem has already parsed this non-blank text without a problem, so the optional
    // holds a value.
    const TypedDate date = *parseTypedDate(text);
    // Some day of a month or year given may do: the oldest the person can be
    // is by its first day, the youngest by its last.
    if (ageOn(date.first, today) < kMinExpertAge || ageOn(qMin(date.last, today), today) > kMaxExpertAge)
        return QStringLiteral("不合理：按此日期，年龄不在 %1 至 %2 岁之间，请检查。").arg(kMinExpertAge).arg(kMaxExpertAge);
    return {};
}

QString mobileDigits(const QString& text) {
    const QString trimmed = text.trimmed();
    // Text that is not a valid mobile number is returned trimmed but otherwise unchanged.
    if (!mobileProblem(trimmed).isEmpty())
        return trimmed;
    // "138-1234-5678" becomes "13812345678".
    return normalized(trimmed).remove(u'-');
}

QString mobileProblem(const QString& text) {
    // Eleven digits starting with 1; a single "-" may come before any digit after the second, and
    // blanks are already removed by normalized.
    static const QRegularExpression mobile(QStringLiteral(R"(^1\d(?:-?\d){9}$)"));
    if (text.trimmed().isEmpty())
        return {};
    if (mobile.match(normalized(text)).hasMatch())
        return {};
    return QStringLiteral("不是有效的手机号码：手机号码是以 1 开头的 11 位数字（数字之间可以有空格或“-”）。");
}

QString wholeNumberProblem(const QString& text, int min, int max) {
    static const QRegularExpression digits(QStringLiteral(R"(^\d{1,9}$)"));
    // Blanks are kept so that "1 2" is rejected instead of being read as 12.
    const QString t = normalized(text, true);
    if (t.isEmpty())
        return {};
    // At most nine digits, so toInt cannot overflow an int before the range check.
    if (!digits.match(t).hasMatch() || t.toInt() < min || t.toInt() > max)
        return QStringLiteral("不对：应填写 %1 至 %2 之间的整数。").arg(min).arg(max);
    return {};
}

QString sexProblem(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral("男") || t == QStringLiteral("女"))
        return {};
    return QStringLiteral("不对：性别只能是“男”或“女”。");
}

Outcome checkNewPassword(const QString& user, const QString& password) {
    const QString input = QStringLiteral("password");
    if (password.size() < kMinPasswordLength)
        return Outcome::refused(
            QStringLiteral("密码太短：至少要有 %1 个字符，请输入更长的密码。").arg(kMinPasswordLength), input);
    // The comparison ignores case and runs only when a user name is given.
    if (!user.trimmed().isEmpty() && password.compare(user.trimmed(), Qt::CaseInsensitive) == 0)
        return Outcome::refused(QStringLiteral("密码不能与用户名相同，请换一个密码。"), input);
    return Outcome::done();
}

} // namespace rules
