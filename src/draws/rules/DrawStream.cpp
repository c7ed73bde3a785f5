/*
 * Turns 32-byte seeds into the numbers of a draw. freshSeed takes a seed from the system, and
 * seedHashOf gives its SHA-256 for the commitment. streamKey mixes that seed with the pool hash
 * and the witness's value into the key of a DrawStream. A DrawStream regenerates a deterministic
 * byte buffer from its key as it needs more bytes. next64 reads that buffer eight bytes at a time,
 * below turns the values into unbiased bounded numbers, and drawPositions uses below to pick
 * ordered positions.
 */
#include "draws/rules/DrawStream.h"

#include <sodium.h>

#include <numeric>
#include <stdexcept>

namespace rules::draws {

namespace {
void ensureSodium() {
    // sodium_init returns 1 when libsodium is already initialised, so only a negative result is a
    // failure and calling this before each use costs little.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

Seed freshSeed() {
    ensureSodium();
    Seed seed{};
    randombytes_buf(seed.data(), seed.size());
    return seed;
}

QString seedHex(const Seed& seed) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(seed.data()), int(seed.size())).toHex());
}

std::optional<Seed> seedFromHex(const QString& hex) {
    const QString t = hex.trimmed();
    // Only 64 lower-case hex digits pass after trimming; upper case is refused. This matches what
    // seedHex and seedHashOf produce, so their output round-trips.
    if (t.size() != 64)
        return std::nullopt;
    for (QChar c : t)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(t.toLatin1());
    Seed seed{};
    std::copy(bytes.begin(), bytes.end(), seed.begin());
    return seed;
}

QString seedHashOf(const Seed& seed) {
    ensureSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> out{};
    crypto_hash_sha256(out.data(), seed.data(), seed.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size())).toHex());
}

std::optional<Seed> streamKey(const Seed& ownSeed, const QString& poolHashHex, const QString& witness) {
    const std::optional<Seed> poolHash = seedFromHex(poolHashHex);
    if (!poolHash)
        return std::nullopt;
    ensureSodium();
    const QByteArray value = witness.toUtf8();
    crypto_generichash_state state;
    // Unkeyed, with a 32-byte output. The three inputs go in a fixed order (seed, pool hash,
    // witness), so any other order gives a different key; an empty witness adds no bytes.
    crypto_generichash_init(&state, nullptr, 0, 32);
    crypto_generichash_update(&state, ownSeed.data(), ownSeed.size());
    crypto_generichash_update(&state, poolHash->data(), poolHash->size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(value.constData()), size_t(value.size()));
    Seed key{};
    crypto_generichash_final(&state, key.data(), key.size());
    return key;
}

DrawStream::DrawStream(const Seed& seed) : m_seed(seed) {
    ensureSodium();
    static_assert(randombytes_SEEDBYTES == 32);
}

void DrawStream::grow() {
    // The stream for a longer size begins with the stream for a shorter one
    // (one key, one nonce), so doubling keeps every byte already handed out.
    const size_t size = m_bytes.empty() ? 4096 : m_bytes.size() * 2;
    m_bytes.resize(size);
    randombytes_buf_deterministic(m_bytes.data(), size, m_seed.data());
}

std::uint64_t DrawStream::next64() {
    if (m_used + 8 > m_bytes.size())
        grow();
    std::uint64_t v = 0;
    // Byte m_used+7 ends up most significant, so the bytes 01 00 00 00 00 00 00 00 read as 1.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | m_bytes[m_used + size_t(i)];
    m_used += 8;
    return v;
}

std::int64_t DrawStream::below(std::int64_t n) {
    if (n <= 1)
        return 0;
    const auto un = std::uint64_t(n);
    // The largest multiple of n that fits: 2^64 - (2^64 mod n).
    const std::uint64_t rest = (0 - un) % un;
    for (;;) {
        const std::uint64_t v = next64();
        if (rest == 0 || v < 0 - rest)
            return std::int64_t(v % un);
    }
}

std::vector<std::int64_t> drawPositions(std::int64_t n, std::int64_t m, DrawStream& stream) {
    if (n <= 0 || m <= 0)
        return {};
    m = std::min(m, n);
    std::vector<std::int64_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    for (std::int64_t i = 0; i < m; ++i) {
        // j is drawn from [i, n). For n = 5 and m = 2, position 0 swaps with one of 0..4, then
        // position 1 with one of 1..4; the first m slots are the result.
        const std::int64_t j = i + stream.below(n - i);
        std::swap(order[size_t(i)], order[size_t(j)]);
    }
    order.resize(size_t(m));
    return order;
}

} // namespace rules::draws
