/*
 * Validates the typed user name, password and confirmation in a fixed order. Only the first
 * problem is reported through the prompter, and the focus goes to the box at fault.
 */
#include "org/AccountRules.h"

#include "data/ValueHelpers.h"
#include "org/OrgWidgets.h"

namespace org {

bool AccountInput::check(shell::Prompter& prompter) const {
    const QString name = user();
    const QString typed = password();
    const QString confirmation = checkEdit->text().trimmed();
    if (name.isEmpty()) {
        prompter.information(QStringLiteral("请输入用户名！"));
        userEdit->setFocus();
        return false;
    }
    if (typed.isEmpty()) {
        prompter.information(QStringLiteral("请输入密码！"));
        passwordEdit->setFocus();
        return false;
    }
    if (confirmation.isEmpty()) {
        prompter.information(QStringLiteral("请输入确认密码！"));
        checkEdit->setFocus();
        return false;
    }
    // Both values are trimmed, so a trailing space in only one box does not count as a mismatch.
    if (confirmation != typed) {
        prompter.information(QStringLiteral("密码与确认密码不一致！"));
        focusAndSelect(checkEdit);
        return false;
    }
    // A user name cut to fit would never match what its owner types at login.
    if (data::byteLength(name) > kUserNameBytes) {
        prompter.information(
            QStringLiteral("用户名不能超过%1个字节（一个汉字算两个字节），请输入较短的用户名。").arg(kUserNameBytes));
        focusAndSelect(userEdit);
        return false;
    }
    return true;
}

} // namespace org
