/*
 * Returns the rekey text only when all three checks pass: the administrator role, a file store and
 * the default key.
 */
#include "rules/DefaultKey.h"

namespace rules::login {

QString defaultKeyReminder(const data::DataStore& store, Role role) {
    if (role != Role::Administrator || store.onServer() || store.key() != data::defaultDatabaseKey())
        return {};
    return QStringLiteral("专家库文件仍在使用公开的默认密钥，请尽快用 quorva-admin rekey 更换密钥，"
                          "并把新密钥设置到各工作站的 QUORVA_DB_KEY。");
}

} // namespace rules::login
