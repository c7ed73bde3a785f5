#pragma once
// Six-digit identifiers, as the register and the draw records number
// experts, read straight from their characters.

#include <QChar>
#include <QtGlobal>

#include <cstring>

namespace data {

// Digit by digit, where the machine's byte order is not the one the word
// reads below count on.
template <class Char>
int sixDigitsOneByOne(const Char* c) {
    int v = 0;
    for (int i = 0; i < 6; ++i) {
        const int d = int(c[i]) - '0';
        if (d < 0 || d > 9)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

// The value of the six characters from `c` on, -1 when one of them is no
// digit. Every Id of every pool passes here: four characters are checked
// and read at once in one 64-bit word, the other two in a 32-bit one.
Q_ALWAYS_INLINE int sixDigitsAt(const QChar* c) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    quint64 a = 0;
    quint32 b = 0;
    std::memcpy(&a, c, sizeof a);
    std::memcpy(&b, c + 4, sizeof b);
    // Each 16-bit character between 0x30 and 0x39.
    if ((a & 0xFFF0FFF0FFF0FFF0u) != 0x0030003000300030u || ((a + 0x0006000600060006u) & 0x0040004000400040u)
        || (b & 0xFFF0FFF0u) != 0x00300030u || ((b + 0x00060006u) & 0x00400040u))
        return -1;
    a &= 0x000F000F000F000Fu;
    b &= 0x000F000Fu;
    // The first character is the lowest: pairs of digits, then the number.
    const quint64 pairs = a * 10 + (a >> 16);
    return (int(pairs & 0xFFFF) * 100 + int((pairs >> 32) & 0xFFFF)) * 100 + int(b & 0xFFFF) * 10 + int(b >> 16);
#else
    return sixDigitsOneByOne(reinterpret_cast<const char16_t*>(c));
#endif
}

// The same for six bytes of UTF-8, as a table is read.
Q_ALWAYS_INLINE int sixDigitsAt(const char* c) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    quint32 a = 0;
    quint16 b = 0;
    std::memcpy(&a, c, sizeof a);
    std::memcpy(&b, c + 4, sizeof b);
    // Each byte between 0x30 and 0x39.
    if ((a & 0xF0F0F0F0u) != 0x30303030u || ((a + 0x06060606u) & 0x40404040u) || (b & 0xF0F0u) != 0x3030u
        || ((b + 0x0606u) & 0x4040u))
        return -1;
    a &= 0x0F0F0F0Fu;
    b &= 0x0F0Fu;
    const quint32 pairs = a * 10 + (a >> 8);
    return int(pairs & 0xFF) * 10000 + int((pairs >> 16) & 0xFF) * 100 + int(b & 0xFF) * 10 + int(b >> 8);
#else
    return sixDigitsOneByOne(reinterpret_cast<const unsigned char*>(c));
#endif
}

} // namespace data
