#pragma once
// The checks the account screens share for a typed user name, password and
// confirmation.

#include "shell/Prompter.h"

#include <QLineEdit>

namespace org {

// Longest user name the account table holds, in bytes (a Chinese character
// counts two).
inline constexpr int kUserNameBytes = 100;

struct AccountInput {
    QLineEdit* userEdit;
    QLineEdit* passwordEdit;
    QLineEdit* checkEdit;

    QString user() const { return userEdit->text().trimmed(); }
    QString password() const { return passwordEdit->text().trimmed(); }

    // Required values, matching confirmation and a user name that fits its
    // field: each problem is told and focused; false when there was one.
    bool check(shell::Prompter& prompter) const;
};

} // namespace org
