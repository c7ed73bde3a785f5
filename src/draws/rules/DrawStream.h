#pragma once
// The numbers of one draw: a deterministic ChaCha20 stream keyed by a 256-bit
// seed, so anyone holding the seed replays the draw exactly, on any machine.
// Every draw takes a fresh seed from the operating system.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace rules::draws {

using Seed = std::array<std::uint8_t, 32>;

// 32 bytes from the operating system's generator.
Seed freshSeed();
// 64 lower-case hex digits, and back; nullopt for anything else.
QString seedHex(const Seed& seed);
std::optional<Seed> seedFromHex(const QString& hex);

// The commitment to a seed shown before the draw: SHA-256 of its 32 bytes,
// as 64 lower-case hex digits.
QString seedHashOf(const Seed& seed);
// The key of a committed draw's stream: BLAKE2b-256 (libsodium
// crypto_generichash, no key) of the program's seed (32 bytes), the pool's
// SHA-256 (32 bytes) and the witness's value (its UTF-8 bytes, as stored).
// Nullopt when the pool hash is not 64 hex digits.
std::optional<Seed> streamKey(const Seed& ownSeed, const QString& poolHashHex, const QString& witness);

class DrawStream {
public:
    explicit DrawStream(const Seed& seed);

    // The next 64 bits of the stream, read little-endian.
    std::uint64_t next64();
    // A uniform number in [0, n) for n >= 1, by rejection: values of the top
    // partial block are thrown away, so no number is favoured.
    std::int64_t below(std::int64_t n);

private:
    void grow();

    Seed m_seed;
    std::vector<std::uint8_t> m_bytes; // the stream's first bytes
    size_t m_used = 0;
};

// `m` distinct positions of [0, n) in the order drawn (m is cut to n): a
// partial Fisher-Yates shuffle, so every ordered choice is equally likely.
std::vector<std::int64_t> drawPositions(std::int64_t n, std::int64_t m, DrawStream& stream);

} // namespace rules::draws
