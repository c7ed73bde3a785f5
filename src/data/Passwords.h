#pragma once
// Account passwords are stored only as Argon2id hashes (libsodium).

#include <QString>

namespace data {

// The whole typed password is hashed; nothing is shortened first.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QString& hash);

} // namespace data
