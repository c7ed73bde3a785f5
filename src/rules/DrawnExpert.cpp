/*
 * Builds a draft token from four random words from the operating system, each written as eight
 * zero-padded hexadecimal digits.
 */
#include "rules/DrawnExpert.h"

#include <QRandomGenerator>

namespace rules {

QString newDraft() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (quint32 w : words)
        token += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return token;
}

} // namespace rules
