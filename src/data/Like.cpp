/*
 * Compiles a wildcard pattern once into a list of tokens, then matches each text against that list
 * one code point at a time. Like() compiles and matches in a single call. NameFilter wraps the
 * typed text in stars and also keeps any value that holds the text as a plain substring.
 */
#include "data/Like.h"

#include <QList>

namespace data {

namespace {
std::u32string codePoints(const QString& s) {
    const QList<uint> ucs4 = s.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}
} // namespace

LikePattern::LikePattern(const QString& pattern) {
    const std::u32string p = codePoints(pattern);
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == U'*') {
            // Runs of stars collapse into one AnyRun token, so "a**b" compiles like "a*b" and
            // matches() has only one star to back up to.
            if (m_tokens.empty() || m_tokens.back().kind != Token::AnyRun)
                m_tokens.push_back({Token::AnyRun});
        } else if (c == U'?') {
            m_tokens.push_back({Token::AnyOne});
        } else if (c == U'#') {
            m_tokens.push_back({Token::Digit});
        } else if (c == U'[') {
            // The set ends at the first "]" after "[", so "]" cannot be a member: "[a]b]" is the
            // set {a} followed by the literals "b" and "]".
            const size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) { // unclosed: a literal "["
                m_tokens.push_back({Token::Literal, c});
                continue;
            }
            Token t{Token::Set};
            size_t j = i + 1;
            if (j < close && p[j] == U'!') {
                t.negate = true;
                ++j;
            }
            for (; j < close; ++j) {
                // Every member is kept as a lo,hi pair, a single character as c,c, so
                // tokenMatches() tests only ranges. A range needs a character on both sides of "-"
                // inside the brackets, so "[a-]" holds "a" and "-" as single members. "[!a-c9]"
                // gives negate and the set "ac99".
                if (j + 2 < close && p[j + 1] == U'-') {
                    t.set += p[j];
                    t.set += p[j + 2];
                    j += 2;
                } else {
                    t.set += p[j];
                    t.set += p[j];
                }
            }
            m_tokens.push_back(std::move(t));
            i = close;
        } else {
            m_tokens.push_back({Token::Literal, c});
        }
    }
}

bool LikePattern::tokenMatches(const Token& t, char32_t c) const {
    switch (t.kind) {
    case Token::Literal:
        return t.ch == c;
    case Token::AnyOne:
        return true;
    case Token::Digit:
        return c >= U'0' && c <= U'9';
    case Token::Set: {
        bool in = false;
        for (size_t k = 0; k + 1 < t.set.size(); k += 2)
            if (c >= t.set[k] && c <= t.set[k + 1])
                in = true;
        return in != t.negate;
    }
    case Token::AnyRun:
        return true;
    }
    return false;
}

bool LikePattern::matches(const QString& text) const {
    const std::u32string s = codePoints(text);
    // Greedy match with backtracking to the last "*" (linear for one star).
    size_t si = 0, ti = 0;
    size_t starTok = std::string::npos, starPos = 0;
    while (si < s.size()) {
        // Remembers the latest star and where in the text it began. On a later mismatch the star
        // takes one more character and matching resumes after it. With "*b" on "ab", 'a' fails
        // against 'b', the star takes 'a', then 'b' matches.
        if (ti < m_tokens.size() && m_tokens[ti].kind == Token::AnyRun) {
            starTok = ti++;
            starPos = si;
        } else if (ti < m_tokens.size() && tokenMatches(m_tokens[ti], s[si])) {
            ++ti;
            ++si;
        } else if (starTok != std::string::npos) {
            ti = starTok + 1;
            si = ++starPos;
        } else {
            return false;
        }
    }
    // Once the text is used up only stars may remain, so "ab*" matches "ab" but "ab?" does not.
    while (ti < m_tokens.size() && m_tokens[ti].kind == Token::AnyRun)
        ++ti;
    return ti == m_tokens.size();
}

bool Like(const QString& text, const QString& pattern) { return LikePattern(pattern).matches(text); }

NameFilter::NameFilter(const QString& typed) : m_typed(typed), m_pattern(QLatin1Char('*') + typed + QLatin1Char('*')) {}

bool NameFilter::matches(const QString& value) const {
    // The substring test finds names holding "#", "[" or "?" as typed, which the pattern reads as
    // wildcards.
    return m_typed.isEmpty() || value.contains(m_typed) || m_pattern.matches(value);
}

} // namespace data
