#pragma once
// Secrets the office tools ask for (a new database key): typed on the
// terminal without echo, never given on the command line, where every
// other user of the machine could read them.

#include <QString>
#include <functional>
#include <optional>

namespace admin {

// One line of standard input without its line break. From a terminal it is
// asked for with `prompt` (on stderr) and not echoed; from anything else (a
// pipe, a file: a script or a test) it is read as it comes, without a
// prompt. Nothing at the end of the input.
std::optional<QString> readSecretLine(const QString& prompt);

// A new secret (`what`: a key, a password) typed twice, each time read as
// above. Nothing, after saying why (followed by `unchanged`), when it is
// empty, the two differ, or `problemOf` finds fault with it.
std::optional<QString> askNewSecret(const QString& what, const QString& unchanged,
                                    const std::function<QString(const QString&)>& problemOf = {});

} // namespace admin
