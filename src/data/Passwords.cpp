/*
 * Hashes and checks account passwords in libsodium's crypto_pwhash string form. Both functions
 * first call ensureSodium, which runs sodium_init only once and keeps its result in a
 * function-local static, so a failed initialisation throws on every later call.
 */
#include "data/Passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace data {

namespace {
void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hashPassword(const QString& password, bool cheap) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& hash) {
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    // A valid hash string is shorter than crypto_pwhash_STRBYTES, because that size includes the
    // terminating NUL. An empty or overlong stored text is refused before libsodium reads it.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace data
