#pragma once
// The wildcard match of the list filters: * any run, ? one character, # one
// digit, [list], [a-z] ranges and [!list] negation. Works on Unicode
// characters; a malformed pattern matches its characters literally.

#include <QString>

namespace data {

bool Like(const QString& text, const QString& pattern);

// A compiled pattern for filtering many rows with the same pattern.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    bool matches(const QString& text) const;

private:
    struct Token {
        enum Kind { Literal, AnyOne, Digit, AnyRun, Set } kind;
        char32_t ch = 0;
        bool negate = false;
        std::u32string set; // pairs: lo, hi
    };
    std::vector<Token> m_tokens;
    bool tokenMatches(const Token& t, char32_t c) const;
};

// The filter of a name the user types: a value is kept when it holds the
// typed text as it stands (so names with "#", "[" or "]" are found) or when
// it matches "*" + text + "*" with the wildcards above. An empty text keeps
// every value.
class NameFilter {
public:
    explicit NameFilter(const QString& typed);
    bool on() const { return !m_typed.isEmpty(); }
    bool matches(const QString& value) const;

private:
    QString m_typed;
    LikePattern m_pattern;
};

} // namespace data
