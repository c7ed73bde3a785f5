#pragma once
// Account passwords are stored only as Argon2id hashes (libsodium).

#include <QString>

namespace data {

// The whole typed password is hashed; nothing is shortened first.
// `cheap` uses libsodium's minimum cost; only test fixtures ask for it.
QString hashPassword(const QString& password, bool cheap = false);
bool verifyPassword(const QString& password, const QString& hash);

} // namespace data
