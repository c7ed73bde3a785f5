#pragma once
// Who asks a rule to act: the logged-in account and its role. Rules check
// rights themselves, so a screen reached another way cannot skip the check.

#include <QString>

namespace rules {

enum class Role { Administrator = 0, ProjectManager = 1, CompanyLeader = 2, None = -1 };

struct Actor {
    QString account; // login_pwd Id = org_user Id
    Role role = Role::None;

    bool is(Role r) const { return role == r; }
};

} // namespace rules
